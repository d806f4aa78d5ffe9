// Placeholder bodies until the fighter set-up lands.
#include "fighters/man.h"

man::man() {}
man::~man() = default;
void man::init(int) {}
