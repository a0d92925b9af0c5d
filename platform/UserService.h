#pragma once
#include <string>

namespace vesk {

// The systemd user service this process runs as ("vesk-backup.service"),
// read from /proc/self/cgroup; empty when it is not one (a terminal, cron,
// a system service).
std::string currentUserService();

// The same, from the text of a cgroup file: a ".service" that ends a path
// below the user's manager ("user@1000.service").
std::string userServiceInCgroup(const std::string& cgroupText);

}  // namespace vesk
