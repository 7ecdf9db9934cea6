/*
 * Builds a component from an XML element by parsing its id attribute as a number; without that
 * attribute the result is null.
 */
#include "rack/registry/ComponentsDatabase.h"

#include "gp/text/Numbers.h"
#include "gp/xml/XmlDocument.h"

namespace MV::TAV::DB {

std::unique_ptr<COMP::Component> ComponentsDatabase::CreateComponentFromXml(const GP::XmlNode& element) const {
    std::u16string id;
    if (!element.GetAttribute(u"id", id)) return nullptr;
    return CreateComponent(GP::ParseInt32FromWString(id));
}

} // namespace MV::TAV::DB
