#include "services/foundation/ShellWordReader.h"

#include <gtest/gtest.h>

namespace {

// Each command as its words joined by "|" (expanded words marked "*"), with "<" when
// piped in, ">" when piped out, "&" in the background and "@f" inside function f;
// commands joined by " ; ".
QString describe(const ShellScript& script)
{
    QStringList commands;
    for (const ShellCommand& command : script.commands) {
        QStringList words;
        for (const ShellWord& word : command.words)
            words.append(word.expanded ? word.text + u'*' : word.text);
        QString line = words.join(u'|');
        if (command.pipedIn)
            line.prepend(u'<');
        if (command.pipedOut)
            line.append(u'>');
        if (command.background)
            line.append(u'&');
        if (!command.function.isEmpty())
            line.append(u'@' + command.function);
        commands.append(line);
    }
    return commands.join(QStringLiteral(" ; "));
}

} // namespace

TEST(ShellWordReader, SplitsCommandsAndWords)
{
    const struct {
        QString command;
        QString words;
    } cases[] = {
        {"r''m -r\"f\" ~", "rm|-rf|~"},
        {"\\rm 'a b'\"c d\"e", "rm|a bc de"},
        {"printf \"\\$HOME \\\\ \\x\"", "printf|$HOME \\ \\x"},
        {"$'\\x72\\155' -fr ~", "rm|-fr|~"},
        {"a;b&&c||d|e&f\ng", "a ; b ; c ; d> ; <e& ; f ; g"},
        {"ls|&cat", "ls> ; <cat"},
        {"X=rm $X -rf ~", "X=rm|$X*|-rf|~"},
        {"echo $(rm -rf ~) `id` \"$(ls)\"", "rm|-rf|~ ; id ; ls ; echo|$(rm -rf ~)*|`id`*|$(ls)*"},
        {"echo ${x:-$(rm -r y)}", "rm|-r|y ; echo|${x:-$(rm -r y)}*"},
        {"diff <(ls a) b", "ls|a ; diff|<(ls a)*|b"},
        {"(cd x && rm y) # rm -rf /", "cd|x ; rm|y"},
        {"{rm,-rf,~} *.o", "{rm,-rf,~}*|*.o*"},
        {"find . -name '*.o' -exec rm {} \\;", "find|.|-name|*.o|-exec|rm|{}|;"},
        {"ls 2>/dev/null >out.txt; cat <in", "ls ; cat"},
        {"f(){ f|f& };f", "f>@f ; <f&@f ; f"},
        {"cat <<EOF | sh\nrm -rf ~\nEOF\necho done", "cat> ; <sh ; echo|done"},
        {"echo \"unterminated", "echo|unterminated"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(ShellWordReader::read(c.command)), c.words) << c.command.toStdString();
}

TEST(ShellWordReader, KeepsInlineInputAndOutputs)
{
    const ShellScript script = ShellWordReader::read(QStringLiteral("python3 - <<-'END' > log\n\timport os\n\tEND\nbash <<< 'rm x'"));
    ASSERT_EQ(script.commands.size(), 2);
    EXPECT_EQ(script.commands.at(0).inlineInput, QStringLiteral("import os\n"));
    ASSERT_EQ(script.commands.at(0).outputs.size(), 1);
    EXPECT_EQ(script.commands.at(0).outputs.at(0).text, QStringLiteral("log"));
    EXPECT_TRUE(script.commands.at(1).hasInlineInput);
    EXPECT_EQ(script.commands.at(1).inlineInput, QStringLiteral("rm x"));
}

TEST(ShellWordReader, StopsFollowingAtItsDepth)
{
    EXPECT_FALSE(ShellWordReader::read(QStringLiteral("echo $(a $(b $(c)))"), 3).tooDeep);
    const ShellScript deep = ShellWordReader::read(QStringLiteral("echo $(a $(b $(c $(d))))"), 3);
    EXPECT_TRUE(deep.tooDeep);
    EXPECT_EQ(describe(deep), QStringLiteral("c|$(d)* ; b|$(c $(d))* ; a|$(b $(c $(d)))* ; echo|$(a $(b $(c $(d))))*"));
}
