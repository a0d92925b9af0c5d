#include "platform/UserService.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace vesk {

std::string userServiceInCgroup(const std::string& cgroupText)
{
    // One line per hierarchy ("0::/user.slice/..." alone under cgroup v2);
    // systemd puts the process at the same path in each that it manages.
    std::istringstream lines(cgroupText);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t manager = line.find("/user@");
        const std::size_t unit = line.rfind('/');
        if (manager != std::string::npos && unit > manager && line.ends_with(".service"))
            return line.substr(unit + 1);
    }
    return {};
}

std::string currentUserService()
{
    std::ifstream cgroup("/proc/self/cgroup");
    return userServiceInCgroup(std::string(std::istreambuf_iterator<char>(cgroup), {}));
}

}  // namespace vesk
