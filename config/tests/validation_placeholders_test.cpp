// Placeholders of message texts and the variables a message type allows.

#include "config/document/datatree.h"
#include "config/validation/messageplaceholders.h"

#include <gtest/gtest.h>

namespace {

// Writes each placeholder as variable, bar, dictionary. The bar is always present, so an empty
// placeholder stays visible as a lone "|".
QString placeholders(const QString& text)
{
    QStringList parts;
    for (const MessagePlaceholders::Placeholder& p : MessagePlaceholders::parse(text))
        parts << p.variable + QLatin1Char('|') + p.dictionary;
    return parts.join(QLatin1Char(' '));
}

TEST(MessagePlaceholders, SplitsEveryPlaceholderIntoVariableAndDictionary)
{
    // Names come out in lower case. A third part is dropped, so "{a:b:c}" gives "a|b", a stray "}"
    // is skipped, and an unclosed placeholder runs to the end. The first "}" closes, which is why
    // "{{nested}}" keeps its second "{" in the name.
    const QList<QPair<QString, QString>> cases{
        {"no placeholders", ""},
        {"{Context} is {context.Level:Units}", "context| context.level|units"},
        {"{a:b:c} then }{x}", "a|b x|"},
        {"open {tail:dict", "tail|dict"},
        {"{}{:}", "| |"},
        {"{{nested}}", "{nested|"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeholders(c.first), c.second) << c.first.toStdString();
}

TEST(MessagePlaceholders, MembersOfTheTypeBecomeContextVariables)
{
    DataTree members;
    // The leading slash becomes "context.", further slashes become dots and letters are lowered.
    // Plain "context" is allowed only when there are no members.
    members["/Level"] = DataTree("float32");
    members["/state/Bits"] = DataTree("uint16");
    EXPECT_EQ(MessagePlaceholders::allowedVariables(members),
              QSet<QString>({"device", "context.level", "context.state.bits"}));
    EXPECT_EQ(MessagePlaceholders::allowedVariables(DataTree()), QSet<QString>({"context", "device"}));
}

} // namespace
