#pragma once
// The man page and the shell completions of corvala-cli, made at build time from the parser's
// outline (CliArguments.h) and the command table, so that they list what the tool accepts.
#include <string>

// corvala-cli(1) in roff (man -l renders it).
std::string CliManPage();
// A bash completion script: verbs, commands, each verb's and each command's own options, the
// choices of the options that take names, files elsewhere.
std::string CliBashCompletion();
// The same for zsh (#compdef corvala-cli).
std::string CliZshCompletion();
