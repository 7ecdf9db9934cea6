// The tolvar command: the catalogue's component types and their parameters.

#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/Listing.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace {

// Starts the libraries for the command's life.
class Libraries {
public:
    Libraries()
        : started(MV::HOST::StartLibraries()) {}
    ~Libraries() {
        if (started) MV::HOST::StopLibraries();
    }
    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) = delete;
    [[nodiscard]] bool Started() const { return started; }

private:
    bool started;
};

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Tolvar 4: the guitar rack's component types and their parameters.", "tolvar"};
    app.require_subcommand(1);
    std::string typeName;
    CLI::App* list = app.add_subcommand("list", "List the component types, or the parameters of one type");
    list->add_option("NAME", typeName, "A type's display name, as the component box shows it");
    CLI11_PARSE(app, argc, argv);

    const Libraries libraries;
    if (!libraries.Started()) {
        std::cerr << "tolvar: the libraries did not start\n";
        return 1;
    }
    try {
        if (list->parsed()) {
            if (typeName.empty()) {
                MV::HOST::ListTypes(std::cout);
                return 0;
            }
            if (!MV::HOST::ListParameters(MV::GP::Utf8ToWString(typeName), std::cout)) {
                std::cerr << "tolvar: no component type is called \"" << typeName << "\" (see tolvar list)\n";
                return 1;
            }
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "tolvar: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
