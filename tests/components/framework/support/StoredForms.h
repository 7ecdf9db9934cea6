#pragma once
// A component's stored forms as bytes, for the tests that compare round trips: its XML state, its chunk and the
// values of its stored parameters.

#include "components/framework/Component.h"
#include "components/framework/Parameter.h"
#include "gp/storage/Stream.h"
#include "gp/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MV::TAV::COMP::Test {

inline std::vector<float> Values(const Component& c) {
    std::vector<float> out;
    for (const auto& p : c.GetAudio()->GetParameters())
        if (p->HasFlag(ParameterFlag::kStored)) out.push_back(p->GetValueFloat());
    return out;
}

inline std::string Xml(const Component& c) {
    GP::XmlDocument doc;
    EXPECT_TRUE(doc.Create("rack"));
    GP::XmlNode root;
    EXPECT_TRUE(doc.GetRootElement(root));
    c.WriteState(root);
    GP::MemoryStream stream;
    EXPECT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 128, 128));
    EXPECT_TRUE(doc.Write(stream, false));
    const auto* bytes = stream.GetMemoryStorage().GetBuffer();
    return std::string(reinterpret_cast<const char*>(bytes), stream.GetMemoryStorage().GetPosition());
}

inline std::vector<unsigned char> Chunk(const Component& c) {
    GP::MemoryStream stream;
    EXPECT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 128, 128));
    c.WriteChunk(stream);
    const auto* bytes = stream.GetMemoryStorage().GetBuffer();
    return {bytes, bytes + stream.GetMemoryStorage().GetPosition()};
}

inline bool ReadChunk(Component& c, const std::vector<unsigned char>& bytes) {
    GP::MemoryStream stream;
    stream.GetMemoryStorage().OpenReadOnly(bytes.data(), bytes.size());
    return c.ReadChunk(stream);
}

// Reads the component element of a text that Xml wrote into `c`; false if the text holds none.
inline bool ReadXml(Component& c, const std::string& text) {
    GP::XmlDocument doc;
    GP::MemoryStream in;
    in.GetMemoryStorage().OpenReadOnly(text.data(), text.size());
    GP::XmlNode root, element;
    if (!doc.Parse(in, static_cast<std::int64_t>(text.size())) || !doc.GetRootElement(root) ||
        !GP::FindKeyedChild(root, u"component", element))
        return false;
    c.ReadState(element);
    return true;
}

} // namespace MV::TAV::COMP::Test
