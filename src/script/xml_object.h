/*
 * Declares the IXML script object: a ScriptObject wrapper holding one xml::XmlDoc. Its private
 * members are the entries of the interface table and reach the document directly, while Document
 * gives native code the same document.
 */
#pragma once

#include "script/interface_table.h"
#include "xml/xml_doc.h"

namespace zv::script {

/// The script XML document object (IXML).
class CXML : public ScriptObject<CXML> {
public:
    /// The interface table of IXML.
    static const InterfaceTable<CXML>& Table();

    /// The document behind the object.
    xml::XmlDoc& Document() { return doc_; }

private:
    // Each CXML owns its own document. getItemCom results are loaded from text into a separate
    // document, so changing them leaves this one unchanged.
    xml::XmlDoc doc_;

    Variant load(const CallArgs& args);
    Variant loadXML(const CallArgs& args);
    Variant createElement(const CallArgs& args);
    Variant save(const CallArgs& args);
    Variant getItemText(const CallArgs& args);
    Variant setItemText(const CallArgs& args);
    Variant get_isLoadOk(const CallArgs& args);
    Variant getItemArr(const CallArgs& args);
    Variant setItemArr(const CallArgs& args);
    Variant get_XML(const CallArgs& args);
    Variant getItemJson(const CallArgs& args);
    Variant delItem(const CallArgs& args);
    Variant getItemCom(const CallArgs& args);
    Variant resetItem(const CallArgs& args);
    Variant refresh(const CallArgs& args);
    Variant setItemChildText(const CallArgs& args);
    Variant getItemChildText(const CallArgs& args);
    Variant getItemCount(const CallArgs& args);
};

}  // namespace zv::script
