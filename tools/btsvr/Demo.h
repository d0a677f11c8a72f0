// btsvr demo: creates the embedded demo installation and runs the job on it.
#pragma once

#include <string>
#include <vector>

namespace btsvr {

int RunDemo(const std::vector<std::string>& args);

}  // namespace btsvr
