#include "app_provider.h"
