#include "Loose.h"
