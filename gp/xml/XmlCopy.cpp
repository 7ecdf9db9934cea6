/*
 * Imports a node's subtree into the target's document before appending it, since DOM refuses nodes
 * owned by another document.
 */
#include "gp/xml/XmlCopy.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>

namespace MV::GP {

bool AppendCopy(XmlNode& parent, const XmlNode& element) {
    xercesc::DOMNode* target = parent.GetDomNode();
    xercesc::DOMNode* source = element.GetDomNode();
    // A document node has no owner document, so it cannot serve as parent here.
    if (target == nullptr || source == nullptr || target->getOwnerDocument() == nullptr) return false;
    try {
        xercesc::DOMNode* copy = target->getOwnerDocument()->importNode(source, true);
        if (copy == nullptr) return false;
        target->appendChild(copy);
        return true;
    } catch (const xercesc::DOMException&) {
        return false;
    } catch (const xercesc::OutOfMemoryException&) {
        return false;
    }
}

} // namespace MV::GP
