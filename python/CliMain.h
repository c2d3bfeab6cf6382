#pragma once
// `python -m corvala ARGS`: corvala-cli run itself, the one place the module uses the CLI's code.
#include <string>
#include <vector>

// Runs corvala-cli run with these arguments and returns its exit code.
int CliRunMain(const std::vector<std::string>& args);
