#include "cmd/Commands.h"
#include "common/Catalogue.h"
