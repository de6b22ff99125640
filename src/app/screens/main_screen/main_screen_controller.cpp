#include "main_screen_controller.h"
