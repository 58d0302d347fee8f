#include "setorix/keys.h"
