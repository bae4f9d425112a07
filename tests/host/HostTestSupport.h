/*
 * Both classes undo in the destructor what the constructor did, so a test that returns early still
 * leaves the process and the disk as they were. They cannot be copied, because a second owner
 * would undo the same thing twice.
 */
#pragma once
// Small helpers for the host tests: environment variables set for one test, and a scratch folder.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace kelvra::host::testing {

class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        // The old value is copied before the change, as setenv may invalidate the pointer from
        // getenv.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Guards on one variable can be nested: destroyed in reverse order, each puts back what it
    // found.
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string m_name;
    std::optional<std::string> m_old;
};

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvra-host-XXXXXX").string();
        // mkdtemp writes the chosen name into the pattern itself. On failure the path stays empty,
        // and the destructor then removes nothing.
        m_path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

} // namespace kelvra::host::testing
