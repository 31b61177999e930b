// The simulator's command line.
#pragma once

#include <string>

#include "module.h"
#include "server.h"

namespace tmxsim {

struct SimArgs {
  ModuleConfig module;
  ServerOptions server;  // log is set by the caller when `log` is true
  std::string device;    // serve this serial device instead of a new pty
  std::string link;      // symlink to the console-side path
  bool log = false;
  bool help = false;
};

// False with a message on a bad command line.
bool ParseArgs(int argc, char** argv, SimArgs& args, std::string& error);
extern const char* const kUsage;

}  // namespace tmxsim
