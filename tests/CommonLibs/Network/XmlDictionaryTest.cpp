#include "CommonLibs/Network/XmlDictionary.h"

#include "CommonLibs/Utilities/Json.h"
#include "support/TestSupport.h"

namespace pelio::test {
namespace {

TEST(XmlDictionary, ReadsAttributesTextsAndRepeats) {
    const QString xml = "\n<?xml version='1.0' encoding='UTF-8'?><any v='2'><info state='200' m='a&amp;b'/>"
                        "<name> 小<![CDATA[<明>]]> </name><tag>a</tag><none> </none><tag k='1'>b</tag></any>";
    const auto read = dictionaryFromXml(xml);
    ASSERT_TRUE(read);
    EXPECT_EQ(toJsonText(*read),
              R"({"_v":"2","info":{"_m":"a&b","_state":"200"},"name":"小<明>","tag":["a",{"__text":"b","_k":"1"}]})");
}

TEST(XmlDictionary, RefusesBrokenAndHostileDocuments) {
    const QString documents[] = {
        "",
        R"({"status": 200})",
        "<r><UserInfo userId='1'/>",
        "<!DOCTYPE r [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><r><a>&x;</a></r>",
        QString("<a>").repeated(100000) + QString("</a>").repeated(100000),
    };
    for (const QString& document : documents)
        EXPECT_FALSE(dictionaryFromXml(document)) << document.left(60).toStdString();
}

} // namespace
} // namespace pelio::test
