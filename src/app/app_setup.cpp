#include "app_setup.h"
