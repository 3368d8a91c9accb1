// A layer's file that reaches a higher layer's header through a folder
// above its own: the wall's check must refuse it (it is never compiled).
#include "page_record.h"
#include <sys/stat.h>
#include "../selection/selection.h"
