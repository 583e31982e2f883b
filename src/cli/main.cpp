/*
 * Hands the arguments after the program name to Run, with the standard streams.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return rw::cli::Run(args, std::cout, std::cerr);
}
