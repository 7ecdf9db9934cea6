/*
 * Prints the catalogue as tab-separated lines, either its types or one type's parameters. Each
 * call builds a rack model of its own from the catalogue and drops it at the end, so no user data
 * is touched and the values shown are those of a newly made rack.
 */
#include "host/command/Listing.h"

#include "engine/components/DatabaseRackModel.h"
#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"

#include <cstdio>

namespace MV::HOST {

namespace {

std::string Utf8(std::u16string_view text) {
    return GP::WStringToUtf8(text);
}

// Normalised values with as many digits as a float needs to come back the same, under any locale.
std::string FormatNormalised(float value) {
    // Nine significant digits identify any float: 0.1f prints as 0.100000001 and reads back as the
    // same value. A locale may write a decimal comma, which is turned into a point.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    for (char* c = text; *c != 0; ++c)
        if (*c == ',') *c = '.';
    return text;
}

} // namespace

void ListTypes(std::ostream& out) {
    TAV::AUDIO::DatabaseRackModel rack(MakeCatalogue());
    for (const TAV::COMP::ComponentDescriptor* d : rack.GetRegistry().GetDescriptorList())
        out << d->typeId << '\t' << Utf8(d->category) << '\t' << Utf8(d->displayName) << '\n';
}

bool ListParameters(const std::u16string& typeName, std::ostream& out) {
    TAV::AUDIO::DatabaseRackModel rack(MakeCatalogue());
    const int typeId = rack.GetRegistry().FindTypeByName(typeName);
    // Type id 0 stands for no such type.
    if (typeId == 0) return false;
    // A fixed type is in every rack already.
    TAV::COMP::Component* component = rack.GetRack().GetComponentOfType(typeId);
    if (component == nullptr) component = rack.InsertComponent(typeId);
    // A component without an audio part has no parameters to list, so it is reported like an
    // unknown name.
    if (component == nullptr || component->GetAudio() == nullptr) return false;
    for (const auto& p : component->GetAudio()->GetParameters())
        out << Utf8(p->GetLongName()) << '\t' << Utf8(p->GetShortId()) << '\t' << FormatNormalised(p->GetNormalized())
            << '\t' << Utf8(p->GetValueText()) << '\n';
    return true;
}

} // namespace MV::HOST
