/*
 * Builds two Turtle documents as strings: a short manifest that names each plug-in and its binary,
 * and the full description it points to. Both loop over the plug-in table, and the full one asks
 * DescribePort for each index below PortCount, so the port numbers come from the same functions
 * that define the layout. Statements are put together from text pieces, so the separators at the
 * end of each piece must fit whatever follows it.
 */
#include "host/lv2/Turtle.h"

#include "host/lv2/PluginKinds.h"

#include <sstream>

namespace MV::HOST {
namespace {

// The plug-ins' version as hosts compare it: the minor number (even: a release) goes up when the ports change, as
// they did when the free-wheeling port came; the micro number with each release of the same ports.
constexpr int kMinorVersion = 2;
constexpr int kMicroVersion = 0;

// Every prefix used in PluginTurtle and WritePort must be declared here, or the document does not
// parse. Terms without a prefix, such as notOnGUI, are written as full URIs instead.
constexpr const char* kPrefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                                  "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                  "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                  "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
                                  "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                  "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
                                  "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                                  "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
                                  "@prefix work: <http://lv2plug.in/ns/ext/worker#> .\n\n";

// Writes one port as a blank node without a separator after it; the caller knows whether another
// port follows. The role picks the types and limits, then the index, symbol and name close the
// node for every role alike.
void WritePort(std::ostringstream& out, const PortInfo& p, int index) {
    out << "\t\t[\n";
    switch (p.role) {
    case PortRole::AudioIn:
        out << "\t\t\ta lv2:AudioPort , lv2:InputPort ;\n";
        break;
    case PortRole::AudioOut:
        out << "\t\t\ta lv2:AudioPort , lv2:OutputPort ;\n";
        break;
    // The designation marks this as the port through which the host sends its events, and
    // time:Position asks for the transport as well as MIDI.
    case PortRole::Events:
        out << "\t\t\ta lv2:InputPort , atom:AtomPort ;\n"
               "\t\t\tatom:bufferType atom:Sequence ;\n"
               "\t\t\tatom:supports midi:MidiEvent , time:Position ;\n"
               "\t\t\tlv2:designation lv2:control ;\n";
        break;
    // The default of 1 keeps the plug-in switched on in a host that leaves the port alone.
    case PortRole::Enabled:
        out << "\t\t\ta lv2:InputPort , lv2:ControlPort ;\n"
               "\t\t\tlv2:designation lv2:enabled ;\n"
               "\t\t\tlv2:portProperty lv2:toggled ;\n"
               "\t\t\tlv2:default 1 ;\n\t\t\tlv2:minimum 0 ;\n\t\t\tlv2:maximum 1 ;\n";
        break;
    // An output the plug-in writes and the host reads, in whole frames.
    case PortRole::Latency:
        out << "\t\t\ta lv2:OutputPort , lv2:ControlPort ;\n"
               "\t\t\tlv2:designation lv2:latency ;\n"
               "\t\t\tlv2:portProperty lv2:integer ;\n"
               "\t\t\tlv2:minimum 0 ;\n\t\t\tlv2:maximum 192000 ;\n";
        break;
    // All automation ports share the range 0 to 1, so the values written to them are normalised.
    case PortRole::Automation:
        out << "\t\t\ta lv2:InputPort , lv2:ControlPort ;\n"
               "\t\t\tlv2:default 0.0 ;\n\t\t\tlv2:minimum 0.0 ;\n\t\t\tlv2:maximum 1.0 ;\n";
        break;
    case PortRole::FreeWheeling:
        out << "\t\t\ta lv2:InputPort , lv2:ControlPort ;\n"
               "\t\t\tlv2:designation lv2:freeWheeling ;\n"
               "\t\t\tlv2:portProperty lv2:toggled , <http://lv2plug.in/ns/ext/port-props#notOnGUI> ;\n"
               "\t\t\tlv2:default 0 ;\n\t\t\tlv2:minimum 0 ;\n\t\t\tlv2:maximum 1 ;\n";
        break;
    }
    // The last property has no semicolon, because the bracket closes the node right after it.
    // Symbol and name go in unescaped, so they must hold no quote or backslash.
    out << "\t\t\tlv2:index " << index << " ;\n"
        << "\t\t\tlv2:symbol \"" << p.symbol << "\" ;\n"
        << "\t\t\tlv2:name \"" << p.name << "\"\n\t\t]";
}

} // namespace

// Declares only the two prefixes it uses. The seeAlso target is relative to the bundle, so the
// text from PluginTurtle has to be stored there as tolvar.ttl.
std::string ManifestTurtle() {
    std::ostringstream out;
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n";
    for (const PluginKind& k : kPluginKinds)
        out << "<" << k.uri << ">\n\ta lv2:Plugin ;\n\tlv2:binary <" << kBundleBinary
            << "> ;\n\trdfs:seeAlso <tolvar.ttl> .\n\n";
    return out.str();
}

std::string PluginTurtle(const std::string& uiUri) {
    std::ostringstream out;
    out << kPrefixes;
    for (const PluginKind& k : kPluginKinds) {
        out << "<" << k.uri << ">\n"
            << "\ta lv2:Plugin , lv2:AmplifierPlugin ;\n"
            << "\tdoap:name \"" << k.name << "\" ;\n"
            << "\tdoap:license <https://spdx.org/licenses/GPL-3.0-or-later> ;\n"
            << "\tlv2:project <urn:morvane:tolvar4> ;\n"
            << "\tlv2:minorVersion " << kMinorVersion << " ;\n"
            << "\tlv2:microVersion " << kMicroVersion << " ;\n"
            << "\tlv2:requiredFeature urid:map ;\n"
            << "\tlv2:optionalFeature lv2:hardRTCapable , work:schedule , log:log , state:mapPath , state:freePath ;\n"
            << "\tlv2:extensionData state:interface , work:interface ;\n";
        // Without a UI URI both this link and the editor's own node below are left out, so no
        // plug-in refers to a UI that is not described.
        if (!uiUri.empty()) out << "\tui:ui <" << uiUri << "> ;\n";
        out << "\tlv2:port\n";
        const int count = PortCount(k);
        for (int i = 0; i < count; ++i) {
            WritePort(out, DescribePort(k, i), i);
            // The comma continues the list of ports and the full stop ends the whole plug-in
            // statement. For mono, indices 0 to 68 are followed by a comma and 69 by the full
            // stop.
            out << (i + 1 < count ? " ,\n" : " .\n\n");
        }
    }
    // Written once after the loop, since all the plug-ins link to the same editor.
    if (!uiUri.empty())
        out << "<" << uiUri << ">\n"
            << "\ta ui:X11UI ;\n"
            << "\tlv2:binary <" << kBundleBinary << "> ;\n"
            << "\tlv2:requiredFeature ui:idleInterface , ui:parent , <http://lv2plug.in/ns/ext/instance-access> ;\n"
            << "\tlv2:optionalFeature ui:resize , ui:touch , ui:noUserResize ;\n"
            << "\tlv2:extensionData ui:idleInterface , ui:resize .\n\n";
    // The node that each plug-in's lv2:project names; the two URIs must stay equal.
    out << "<urn:morvane:tolvar4>\n\ta doap:Project ;\n\tdoap:name \"Tolvar 4\" ;\n"
        << "\tdoap:maintainer [\n\t\ta foaf:Person ;\n\t\tfoaf:name \"Morvane\" ;\n"
        << "\t\tfoaf:homepage <urn:morvane>\n\t] .\n";
    return out.str();
}

} // namespace MV::HOST
