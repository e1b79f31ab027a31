// The command line of eventdash-devicesim: parsing (getopt_long), checks and the --help text.
#pragma once

#include "Generator.h"

#include <string>
#include <vector>

namespace devicesim {

struct SimOptions
{
    std::string listen = "127.0.0.1:8080";
    std::string db;
    std::string generate; // --generate's spec; meaningful when doGenerate
    bool doGenerate = false;
    std::string importPath;
    std::string user = "admin";
    std::string eventTypes;
    std::string tlsCert;
    std::string tlsKey;
    bool noChallenge = false;
    bool help = false;
    bool version = false;
};

// What the checks make of the options.
struct SimSettings
{
    std::string host;
    int port = 0;
    std::string urlHost; // host as it appears in a URL ("[::1]" for IPv6)
    std::vector<std::string> eventTypes;
    GenerateOptions generate;
};

// Reads argv[1..argc-1]; options take their value as `--opt value` or `--opt=value`. False with a
// one-line reason for an unknown option, a missing value or a stray argument.
bool parseSimOptions(int argc, char* const* argv, SimOptions& options, std::string* error);

// Checks the values (loopback --listen, --db given, TLS files paired, user name, event types,
// --generate's keys) and fills `settings`. False with a one-line reason.
bool checkSimOptions(const SimOptions& options, SimSettings& settings, std::string* error);

// Splits "host:port" or "[v6]:port" and accepts only loopback hosts.
bool parseListen(const std::string& text, std::string& host, int& port, std::string& urlHost,
                 std::string* error);

std::string simUsage();
std::string simVersionText();

} // namespace devicesim
