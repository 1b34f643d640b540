// Reading a tool's command line by a table of options, each value checked.
#pragma once

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace prepare {

// Throws PrepareError "WHAT (see PROGRAM --help)".
[[noreturn]] void usage_error(std::string_view program, const std::string& what);

// The value given to an option, read as the option needs it; each reading
// throws the usage error that names the option.
class OptionValue {
 public:
  OptionValue(std::string_view program, std::string option, std::string_view text)
      : program_(program), option_(std::move(option)), text_(text) {}

  const std::string& option() const { return option_; }
  // A whole number from least to most.
  int whole_number(int least, int most) const;
  // Any text but an empty one.
  std::string text() const;
  // The value as given, unchecked.
  std::string_view raw() const { return text_; }
  // Names separated by commas, none empty.
  std::vector<std::string> names() const;
  [[noreturn]] void fail(const std::string& what) const { usage_error(program_, what); }

 private:
  std::string_view program_;
  std::string option_;
  std::string_view text_;
};

template <class Options>
struct OptionRule {
  const char* name;
  bool takes_value;
  // A captureless lambda, so that a table of rules stays a constant.
  void (*apply)(Options& options, const OptionValue& value);
};

// The quoted argument of a usage error.
std::string quoted_argument(std::string_view text);

template <class Options>
const OptionRule<Options>* find_rule(std::span<const OptionRule<Options>> rules,
                                     std::string_view name) {
  for (const OptionRule<Options>& rule : rules) {
    if (name == rule.name) return &rule;
  }
  return nullptr;
}

// Reads argv[1 ..] into `options` (--name VALUE or --name=VALUE) by its own
// `rules` and by the `shared` rules of the options it is made from, and
// returns the options given; the one argument that is not an option is
// options.series. --help or --version sets options.action and ends the
// reading. Throws the usage error for an unknown option, one given twice, a
// missing or unexpected value, or a second series file.
template <class Options, class Shared>
std::set<std::string> read_arguments(int argc, const char* const* argv,
                                     std::span<const OptionRule<Options>> rules,
                                     std::span<const OptionRule<Shared>> shared,
                                     std::string_view program, Options& options) {
  std::set<std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "--version") {
      options.action = arg == "--help" ? Options::Action::kHelp : Options::Action::kVersion;
      return given;
    }
    if (!arg.starts_with("-") || arg == "-") {
      if (!options.series.empty()) {
        usage_error(program, "a second series file " + quoted_argument(arg));
      }
      options.series = arg;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name(arg.substr(0, equals));
    const OptionRule<Options>* own = find_rule(rules, name);
    const OptionRule<Shared>* common = own == nullptr ? find_rule(shared, name) : nullptr;
    if (own == nullptr && common == nullptr) {
      usage_error(program, "unknown option " + quoted_argument(arg));
    }
    if (!given.insert(name).second) usage_error(program, name + " is given twice");
    const bool takes_value = own != nullptr ? own->takes_value : common->takes_value;
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (!takes_value) usage_error(program, name + " takes no value");
      value = arg.substr(equals + 1);
    } else if (takes_value) {
      if (i + 1 == argc) usage_error(program, name + " needs a value");
      value = argv[++i];
    }
    const OptionValue read(program, name, value);
    own != nullptr ? own->apply(options, read) : common->apply(options, read);
  }
  return given;
}

}  // namespace prepare
