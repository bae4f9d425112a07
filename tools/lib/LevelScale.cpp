#include "tools/lib/LevelScale.h"

#include "tools/lib/LevelRecords.h"

namespace kelvra::tools {

namespace {

constexpr ScaleRule K = ScaleRule::keep;
constexpr ScaleRule H = ScaleRule::halve;

using Rules = std::map<std::string, ScaleRule>;

// Lengths are halved; so are speeds in pixels a second, which the game moves by as it reads them.
// Kept: ids and the records they name, kinds, counts, flags, times and durations (ms or 80-ms units),
// angles and angular speeds, animation and frame numbers, sprite slots, lengths given in tiles, and the
// type-8 chain spacing, which the game multiplies by its own tile size.
const std::map<std::string, Rules> kRules = {
    // The trigger data. A trigger's "param" and "extra" are record ids, sequence ids, counts or
    // percentages by its kind, never lengths; a sinking platform's rest height is taken from its y.
    {"trigger", {{"x", H}, {"y", H}, {"width", H}, {"height", H}, {"kind", K}, {"param", K}, {"extra", K}}},
    // A camera zone's speeds are the follow divisor's steps, not pixels.
    {"camera-zone",
     {{"x", H}, {"y", H}, {"xValue", H}, {"xSpeed", K}, {"yValue", H}, {"ySpeed", K}, {"presetFrame", K}}},
    {"camera-bounds", {{"left", H}, {"top", H}, {"width", H}, {"height", H}}},
    {"scripted-event", {{"x", H}, {"y", H}, {"action", K}, {"param1", K}, {"param2", K}, {"param3", K}}},
    {"auxiliary", {{"value1", K}, {"value2", K}, {"value3", K}, {"value4", K}}},
    // The set's camera preset rectangles, when one list serves both programs.
    {"cameraPresets", {{"x", H}, {"y", H}, {"width", H}, {"height", H}}},
    // The feature lists.
    {"decorations", {{"x", H}, {"y", H}, {"slot", K}, {"frame", K}, {"animation", K}, {"set", K}}},
    {"zones", {{"code", K}, {"x", H}, {"y", H}, {"width", H}, {"height", H}, {"parameter", K}}},
    {"linkPoints", {{"x", H}, {"y", H}, {"partner", K}}},
    {"anchors", {{"x", H}, {"y", H}, {"parameter", K}, {"state", K}}},
    // "reach" counts tiles.
    {"launchers",
     {{"x", H},
      {"y", H},
      {"appearance", K},
      {"speed", H},
      {"firstDuration", K},
      {"secondDuration", K},
      {"direction", K},
      {"reach", K}}},
    // A moving platform: word6 its kind, word7 its speed, word8 and word9 its size, word18 its flags.
    {"attachZones zone",
     {{"word6", K},
      {"word7", H},
      {"word8", H},
      {"word9", H},
      {"first", K},
      {"firstDuration", K},
      {"secondDuration", K},
      {"word18", K}}},
    {"attachZones point", {{"kind", K}, {"x", H}, {"y", H}, {"next", K}}},
    {"pendulums",
     {{"x", H},
      {"y", H},
      {"word7", K},
      {"mirror", K},
      {"phase", K},
      {"amplitude", K},
      {"speed", K},
      {"word12", K},
      {"length", H}}},
    // A chain: paramC its motion mode, paramA, paramB and value its times.
    {"objects",
     {{"x", H},
      {"y", H},
      {"kind", K},
      {"count", K},
      {"halfSpacing", H},
      {"paramA", K},
      {"paramB", K},
      {"paramC", K},
      {"attachIndex", K},
      {"value", K}}},
    // The entity layer, by type ("entity N"; its "type" is read before the kind is known).
    {"entity 7", {{"x", H}, {"y", H}}},
    // word3, word4 and word6 its periods, word5 its spacing, word7 its shot angle, word8 its shot speed.
    {"entity 8",
     {{"x", H},
      {"y", H},
      {"subKind", K},
      {"word3", K},
      {"word4", K},
      {"word5", K},
      {"word6", K},
      {"word7", K},
      {"word8", H},
      {"word9", K}}},
    {"entity 22", {{"x", H}, {"y", H}, {"speedX", H}, {"speedY", H}, {"word0", K}}},
    {"entity 26", {{"x", H}, {"y", H}, {"patrol", H}, {"layer", K}}},
    // word0 and word1 the boss's left and right bounds.
    {"entity 37", {{"x", H}, {"y", H}, {"word0", H}, {"word1", H}}},
    {"entity 40", {{"x", H}, {"y", H}, {"patrol", H}, {"word4", K}}},
    {"entity 41", {{"x", H}, {"y", H}, {"patrol", H}, {"word4", K}}},
    {"entity 42", {{"x", H}, {"y", H}, {"patrol", H}, {"word4", K}}},
    {"entity 46",
     {{"x", H},
      {"y", H},
      {"event", K},
      {"word5", K},
      {"word6", K},
      {"section", K},
      {"sprite", K},
      {"word7", K},
      {"word8", K},
      {"word9", K}}},
    // word3 and word4 the turret's point.
    {"entity 48",
     {{"word3", H}, {"word4", H}, {"event", K}, {"section", K}, {"sprite", K}, {"word5", K}, {"word6", K}}},
    {"entity 57",
     {{"x", H}, {"y", H}, {"word0", K}, {"section", K}, {"sprite", K}, {"word1", K}, {"word2", K}}},
    {"entity 91", {{"x", H}, {"y", H}}},
    // word0 and word1 the area's width and height.
    {"entity 92", {{"x", H}, {"y", H}, {"word0", H}, {"word1", H}}},
    {"entity 30", {{"x", H}, {"y", H}, {"kind", K}}},
    // The event commands that move to a point (the camera, a target): their two words.
    {"command 11", {{"x", H}, {"y", H}}},
    {"command 12", {{"x", H}, {"y", H}}},
    {"command 21", {{"x", H}, {"y", H}}},
    {"command 31", {{"x", H}, {"y", H}}},
    {"command 41", {{"x", H}, {"y", H}}},
};

// Movers of types 75 to 85 share one layout.
const Rules kTrainRules = {{"x", H},     {"y", H},     {"word4", K},   {"event", K},
                           {"word5", K}, {"word6", K}, {"section", K}, {"word7", K}};

const std::map<std::string, Rules>& allRules() {
    static const std::map<std::string, Rules> rules = [] {
        std::map<std::string, Rules> out = kRules;
        for (int type = 75; type <= 85; ++type)
            out["entity " + std::to_string(type)] = kTrainRules;
        return out;
    }();
    return rules;
}

thread_local bool t_scaleOn = false;
thread_local LevelScaleAudit* t_audit = nullptr;

} // namespace

const std::map<std::string, std::map<std::string, ScaleRule>>& levelScaleRules() {
    return allRules();
}

ScopedLevelScale::ScopedLevelScale(bool on) : previous_(t_scaleOn) {
    t_scaleOn = on;
}

ScopedLevelScale::~ScopedLevelScale() {
    t_scaleOn = previous_;
}

bool levelScaleOn() {
    return t_scaleOn;
}

LevelScaleAudit::LevelScaleAudit() : previous_(t_audit) {
    t_audit = this;
}

LevelScaleAudit::~LevelScaleAudit() {
    t_audit = previous_;
}

ScaleRule levelScaleRule(const std::string& kind, const std::string& field, const std::string& where) {
    if (t_audit) t_audit->seen_.emplace(kind, field);
    const auto& rules = allRules();
    const auto k = rules.find(kind);
    if (k == rules.end())
        throw LevelSetError(where + ": the half-scale rules know no record kind \"" + kind + "\"");
    const auto f = k->second.find(field);
    if (f == k->second.end())
        throw LevelSetError(where + ": the half-scale rules of \"" + kind + "\" have no rule for field \"" +
                            field + "\"");
    return f->second;
}

void requireLevelScaleRule(const std::string& kind, const std::string& field, const std::string& where) {
    if (t_scaleOn || t_audit) levelScaleRule(kind, field, where);
}

int scaledLevelValue(const std::string& kind, const std::string& field, int value, const std::string& where) {
    if (!t_scaleOn && !t_audit) return value;
    const ScaleRule rule = levelScaleRule(kind, field, where);
    const int written = t_scaleOn && rule == ScaleRule::halve ? halveLength(value) : value;
    if (t_audit && written != value) ++t_audit->changed_;
    return written;
}

} // namespace kelvra::tools
