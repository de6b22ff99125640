#include "app_paths.h"
