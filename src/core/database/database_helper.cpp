#include "database_helper.h"
