// POSIX threads seen outside host/.
#include <pthread.h>
