#include "gp/memory/Aligner.h"
