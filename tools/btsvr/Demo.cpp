#include "Demo.h"

#include <iostream>

namespace btsvr {

int RunDemo(const std::vector<std::string>&) {
  std::cerr << "btsvr: the demo installation is not built into this btsvr\n";
  return 64;
}

}  // namespace btsvr
