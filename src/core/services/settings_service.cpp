#include "settings_service.h"
