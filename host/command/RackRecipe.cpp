/*
 * Turns the text of --add and --set options into changes to a rack. ApplyRecipe inserts all the
 * added components before it handles any setting, so a setting can address what the same recipe
 * added. Each setting is cut into type, ordinal, parameter and value, and the pieces are looked up
 * in the registry, the rack and the component in turn. Every failure stops at once with a message
 * that quotes the option's text.
 */
#include "host/command/RackRecipe.h"

#include "gp/text/Convert.h"

#include <charconv>
#include <cmath>

namespace MV::HOST {

namespace {

// The whole text must be the number: "0.5x" fails because parsing stops before `last`, and a
// leading space or plus sign fails too. from_chars accepts "nan" and "inf", hence the isfinite
// test. `value` may be overwritten even when the result is false, as with "1.5".
bool ParseNormalised(const std::string& text, float& value) {
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), last, value);
    return !text.empty() && ec == std::errc{} && ptr == last && std::isfinite(value) && value >= 0.0f && value <= 1.0f;
}

constexpr const char16_t* kInputStage = u"Audio In";
constexpr const char16_t* kInputRightChannel = u"Right Channel";

// Ordinals count from 1 on the command line, but the rack counts from 0.
TAV::COMP::Component* FindComponent(TAV::AUDIO::DatabaseRackModel& rack, int typeId, int ordinal) {
    return rack.GetRack().GetComponentOfType(typeId, ordinal - 1);
}

} // namespace

// "Amp#2" gives "Amp" and 2; "Amp" gives 1. "Amp#" and "Amp#0" are refused, though `name` is
// already filled. The last '#' is always read as the start of an ordinal, so a name that itself
// holds one needs an explicit number after it.
bool SplitOrdinal(const std::string& text, std::string& name, int& ordinal) {
    const auto hash = text.rfind('#');
    name = text.substr(0, hash);
    ordinal = 1;
    if (hash == std::string::npos) return true;
    const char* first = text.data() + hash + 1;
    const char* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, ordinal);
    return ec == std::errc{} && ptr == last && ordinal >= 1;
}

bool ApplyRecipe(TAV::AUDIO::DatabaseRackModel& rack, const RackRecipe& recipe, std::string& error) {
    for (const std::string& name : recipe.add) {
        const int typeId = rack.GetRegistry().FindTypeByName(GP::Utf8ToWString(name));
        if (typeId == 0) {
            error = "--add: no component type is called \"" + name + "\" (see tolvar list)";
            return false;
        }
        if (rack.InsertComponent(typeId) == nullptr) {
            error = "--add: \"" + name + "\" is part of every rack and cannot be added; --set its parameters";
            return false;
        }
    }
    for (const std::string& setting : recipe.set) {
        // The first slash and the last equals sign are the cuts, so a parameter name may contain
        // either character but a type name may not contain a slash. "Amp#2/Gain=0.5" has them at 5
        // and 10, which leaves 10 - 5 - 1 = 4 characters, "Gain". Refusing an equals sign before
        // the slash keeps that unsigned length from wrapping.
        const auto slash = setting.find('/');
        const auto equals = setting.rfind('=');
        if (slash == std::string::npos || equals == std::string::npos || equals < slash) {
            error = "--set \"" + setting + "\": write it as 'Type name/Long name=value'";
            return false;
        }
        std::string typeName;
        int ordinal = 1;
        if (!SplitOrdinal(setting.substr(0, slash), typeName, ordinal)) {
            error = "--set \"" + setting + "\": the number after '#' counts from 1";
            return false;
        }
        const std::string parameterName = setting.substr(slash + 1, equals - slash - 1);
        float value = 0.0f;
        if (!ParseNormalised(setting.substr(equals + 1), value)) {
            error = "--set \"" + setting + "\": the value is a number from 0 to 1";
            return false;
        }
        const int typeId = rack.GetRegistry().FindTypeByName(GP::Utf8ToWString(typeName));
        TAV::COMP::Component* component = typeId != 0 ? FindComponent(rack, typeId, ordinal) : nullptr;
        if (component == nullptr || component->GetAudio() == nullptr) {
            error = "--set \"" + setting + "\": the rack holds no \"" + setting.substr(0, slash) + "\" (add it first)";
            return false;
        }
        TAV::COMP::ParameterBase* p = component->GetAudio()->FindParameterByName(GP::Utf8ToWString(parameterName));
        if (p == nullptr) {
            error = "--set \"" + setting + "\": " + typeName + " has no parameter \"" + parameterName +
                    "\" (see tolvar list '" + typeName + "')";
            return false;
        }
        p->SetNormalized(value);
    }
    return true;
}

// A rack without the stage or the parameter counts as not taking the right channel. The answer
// reflects the rack as it stands, so a --set on this switch counts only once ApplyRecipe has run.
bool InputTakesRightChannel(TAV::AUDIO::DatabaseRackModel& rack) {
    const int typeId = rack.GetRegistry().FindTypeByName(kInputStage);
    TAV::COMP::Component* input = typeId != 0 ? FindComponent(rack, typeId, 1) : nullptr;
    if (input == nullptr || input->GetAudio() == nullptr) return false;
    const TAV::COMP::ParameterBase* right = input->GetAudio()->FindParameterByName(kInputRightChannel);
    return right != nullptr && right->GetNormalized() >= 0.5f;
}

} // namespace MV::HOST
