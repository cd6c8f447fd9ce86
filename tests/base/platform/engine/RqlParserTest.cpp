/*
 * Tests the RQL parser and the LIKE pattern matcher by running tables of inputs through them and
 * comparing what comes back. Valid statements are parsed, printed by ToText as a nested
 * prefix-notation tree and compared as text, so one string checks the kind, names, operators and
 * nesting together. Broken statements must give a byte offset and a message, while further tests
 * read typed nodes, line and column, and the length cap directly. The two halves meet where the
 * parser reports a malformed pattern at its place inside the statement. The tests share no mutable
 * state, so their order does not matter.
 */
#include "base/platform/engine/rql/LikePattern.h"
#include "base/platform/engine/rql/Parser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace kez::engine::rql;

namespace {

// Pairs a statement with the exact text ToText must give for its tree. The comparison is character
// by character, so a change in the spacing or the node names of the printer breaks these cases
// even if parsing stays the same.
struct STreeCase
{
    const char* statement;
    const char* tree;
};

// Checks each case in two stages: the statement must parse, then its printed tree must match. A
// tree that differs is recorded and the loop goes on, but a statement that fails to parse ends
// this helper, leaving the later cases of the table unchecked.
void ExpectTrees(const std::vector<STreeCase>& cases)
{
    for (const auto& c : cases) {
        // A failure inside the helper is reported at the helper's own line, which is the same for
        // each case. The trace adds the statement, so the failing table row can be found.
        SCOPED_TRACE(c.statement);
        const ParseResult result = Parser::Parse(c.statement);
        // Has to be a fatal assertion, because the next line dereferences the statement, which a
        // failed parse does not hold. ASSERT macros return from the enclosing function, which is
        // why the helper returns void.
        ASSERT_TRUE(result) << result.error.ToText();
        EXPECT_EQ(ToText(*result.statement), c.tree);
    }
}

// Identifiers used by the console's statements.
#define DEPLOY_APP "{49DEE533-C6FB-4837-9841B0BF403E0C89}"
// These are macros rather than constants so that they join with the neighbouring string literals
// at compile time. The UUID is written in groups of 8, 4, 4 and 16 digits, which makes 37
// characters with dashes and braces. The numeric offsets in the error cases below count on that
// length: "RQL GET " takes 8 bytes, so the text after the UUID begins at offset 45.
#define ROW "{6B9908E9-BE7B-46C8-99ECC3A6748CB2D4}"

// The task columns in the order of the scheduled-tasks search.
#define TASK_COLUMNS                                                                                                   \
    "[sys_Scheduler_Task].[TaskID], [sys_Scheduler_Task].[StartDateTime], [sys_Scheduler_Task].[EndDateTime], "        \
    "[sys_Scheduler_Task].[Interval], [sys_Scheduler_Task].[CreationDate], [sys_Scheduler_Task].[ModificationDate], "  \
    "[sys_Scheduler_Task].[OwnerID], [sys_Scheduler_Task].[Note], [sys_Scheduler_Task].[ApplicationID], "              \
    "[sys_Scheduler_Task].[Host], [sys_Scheduler_Task].[Name], [sys_Scheduler_Task].[Paused], "                        \
    "[sys_Scheduler_Task].[Cleanup], [sys_Scheduler_Task].[Command]"
// The printed form of TASK_COLUMNS: the same names in the same order, parted by blanks instead of
// commas and already wrapped in the parentheses of the column list. A column added to one macro
// must be added to the other at the same place.
#define TASK_COLUMNS_TREE                                                                                              \
    "([sys_Scheduler_Task].[TaskID] [sys_Scheduler_Task].[StartDateTime] [sys_Scheduler_Task].[EndDateTime] "          \
    "[sys_Scheduler_Task].[Interval] [sys_Scheduler_Task].[CreationDate] [sys_Scheduler_Task].[ModificationDate] "     \
    "[sys_Scheduler_Task].[OwnerID] [sys_Scheduler_Task].[Note] [sys_Scheduler_Task].[ApplicationID] "                 \
    "[sys_Scheduler_Task].[Host] [sys_Scheduler_Task].[Name] [sys_Scheduler_Task].[Paused] "                           \
    "[sys_Scheduler_Task].[Cleanup] [sys_Scheduler_Task].[Command])"
// One comparison that the search statement repeats in each of its OR branches, kept next to its
// printed form so the two can be changed together.
#define TASK_APP "[sys_Scheduler_Task].[ApplicationID] = " DEPLOY_APP
#define TASK_APP_TREE "(= [sys_Scheduler_Task].[ApplicationID] " DEPLOY_APP ")"
#define JOURNAL_COLUMNS                                                                                                \
    "[sys_Journal].[Date], [sys_Journal].[ApplicationID], [sys_Journal].[AlertLevel], [sys_Journal].[SystemID]"
// Has no parentheses of its own, unlike TASK_COLUMNS_TREE, because one case appends
// [sys_Journal].[Data] to the list. The cases that use it write the parentheses themselves.
#define JOURNAL_COLUMNS_TREE                                                                                           \
    "[sys_Journal].[Date] [sys_Journal].[ApplicationID] [sys_Journal].[AlertLevel] [sys_Journal].[SystemID]"

// The worked examples of the statement builders and the statements of the user-table caches.
TEST(RqlParserTest, BuiltStatementsParse)
{
    // The trees are normalised, not copies of the input. Names are printed in brackets whether or
    // not they were written so: "[GroupName],GroupSortID" becomes "([GroupName] [GroupSortID])".
    // Times lose leading zeros, as #0000000042# becomes #42#, and texts are printed with their
    // quotes doubled again. IS NULL is a node with one operand, whereas an assignment or
    // comparison is "(= column value)". A statement without a condition has no where node at all.
    ExpectTrees({
        {"SELECT * FROM [sys_AddOn_Template_GroupInfo]", "(select * (from [sys_AddOn_Template_GroupInfo]))"},
        {"SELECT [GroupName],GroupSortID FROM [sys_AddOn_Template_GroupInfo] WHERE GroupSortID = 3",
         "(select ([GroupName] [GroupSortID]) (from [sys_AddOn_Template_GroupInfo]) (where (= [GroupSortID] 3)))"},
        {"SELECT * FROM [sys_AddOn_Template_GroupInfo] WHERE ParentID IS NULL AND GroupName LIKE 'News'",
         "(select * (from [sys_AddOn_Template_GroupInfo]) (where (and (is-null [ParentID]) (like [GroupName] "
         "'News'))))"},
        {"INSERT [GroupName],GroupSortID,ParentID INTO [sys_AddOn_Template_GroupInfo] VALUES ('Late ''extra''',4,NULL)",
         "(insert ([GroupName] [GroupSortID] [ParentID]) (into [sys_AddOn_Template_GroupInfo]) (values 'Late "
         "''extra''' 4 NULL))"},
        {"UPDATE [sys_AddOn_Template_GroupInfo] SET GroupName = 'Sport',GroupSortID = -1 WHERE GroupSortID >= 7",
         "(update [sys_AddOn_Template_GroupInfo] (set (= [GroupName] 'Sport') (= [GroupSortID] -1)) (where (>= "
         "[GroupSortID] 7)))"},
        {"DELETE FROM [sys_AddOn_Template_GroupInfo] WHERE GroupSortID <> 2 OR ParentID IS NOT NULL",
         "(delete [sys_AddOn_Template_GroupInfo] (where (or (<> [GroupSortID] 2) (is-not-null [ParentID]))))"},
        {"SELECT [GroupName],GroupSortID,ParentID FROM [sys_AddOn_Template_GroupInfo] WHERE GroupID = "
         "{25EBAE41-2E0B-4BE3-AEA82B0D8EDBA681}",
         "(select ([GroupName] [GroupSortID] [ParentID]) (from [sys_AddOn_Template_GroupInfo]) (where (= [GroupID] "
         "{25EBAE41-2E0B-4BE3-AEA82B0D8EDBA681})))"},
        {"SELECT * FROM [sys_AddOn_Template]", "(select * (from [sys_AddOn_Template]))"},
        {"SELECT [ApplicationID],Level,Subject,Description FROM [sys_Alert]",
         "(select ([ApplicationID] [Level] [Subject] [Description]) (from [sys_Alert]))"},
        {"SELECT [Subject],Description FROM [sys_Alert] WHERE Level = 850 AND ApplicationID = " DEPLOY_APP,
         "(select ([Subject] [Description]) (from [sys_Alert]) (where (and (= [Level] 850) (= "
         "[ApplicationID] " DEPLOY_APP "))))"},
        {"SELECT [ApplicationID],Name FROM [sys_Application]",
         "(select ([ApplicationID] [Name]) (from [sys_Application]))"},
        {"SELECT [Name] FROM [sys_Application] WHERE ApplicationID = " DEPLOY_APP,
         "(select ([Name]) (from [sys_Application]) (where (= [ApplicationID] " DEPLOY_APP ")))"},
        // Settings transfer.
        {"UPDATE [kez_UserSettings] SET Value = 'S2V6IFFa' WHERE UserID = 12 AND Application = 'Kez QZ Manager'",
         "(update [kez_UserSettings] (set (= [Value] 'S2V6IFFa')) (where (and (= [UserID] 12) (= [Application] 'Kez "
         "QZ Manager'))))"},
        {"INSERT [UserID],Application,Value INTO [kez_UserSettings] VALUES (12,'Kez QZ Manager','S2V6IFFa')",
         "(insert ([UserID] [Application] [Value]) (into [kez_UserSettings]) (values 12 'Kez QZ Manager' "
         "'S2V6IFFa'))"},
        {"SELECT [UserID],Application,DateTime,CategoryID,Value FROM [kez_UserSettings] WHERE UserID = 12 AND "
         "Application = 'Kez QZ Manager'",
         "(select ([UserID] [Application] [DateTime] [CategoryID] [Value]) (from [kez_UserSettings]) (where (and (= "
         "[UserID] 12) (= [Application] 'Kez QZ Manager'))))"},
        // Tasks.
        {"SELECT [ApplicationID],Host,Name,Note,StartDateTime,EndDateTime,Interval,Paused,Cleanup,Command,CreationDate,"
         "ModificationDate,OwnerID FROM [sys_Scheduler_Task] WHERE TaskID = " ROW,
         "(select ([ApplicationID] [Host] [Name] [Note] [StartDateTime] [EndDateTime] [Interval] [Paused] [Cleanup] "
         "[Command] [CreationDate] [ModificationDate] [OwnerID]) (from [sys_Scheduler_Task]) (where (= [TaskID] " ROW
         ")))"},
        {"INSERT [TaskID],ApplicationID,Host,Name,Command,StartDateTime,EndDateTime,Interval,Cleanup,OwnerID,Note,"
         "CreationDate,ModificationDate INTO [sys_Scheduler_Task] VALUES (" ROW "," DEPLOY_APP
         ",'localhost','Shutdown','shutdown /now',#1700000000#,NULL,-2,0,1,'',#1700000000#,NULL)",
         "(insert ([TaskID] [ApplicationID] [Host] [Name] [Command] [StartDateTime] [EndDateTime] [Interval] [Cleanup] "
         "[OwnerID] [Note] [CreationDate] [ModificationDate]) (into [sys_Scheduler_Task]) (values " ROW " " DEPLOY_APP
         " 'localhost' 'Shutdown' 'shutdown /now' #1700000000# NULL -2 0 1 '' #1700000000# NULL))"},
        {"UPDATE [sys_Scheduler_Task] SET Host = 'agent-2',Interval = 3600,ModificationDate = #1700000042# WHERE "
         "TaskID = " ROW,
         "(update [sys_Scheduler_Task] (set (= [Host] 'agent-2') (= [Interval] 3600) (= [ModificationDate] "
         "#1700000042#)) (where (= [TaskID] " ROW ")))"},
        {"DELETE FROM [sys_Scheduler_Task] WHERE TaskID = " ROW,
         "(delete [sys_Scheduler_Task] (where (= [TaskID] " ROW ")))"},
        {"SELECT [Paused] FROM [sys_Scheduler_Task] WHERE TaskID = " ROW,
         "(select ([Paused]) (from [sys_Scheduler_Task]) (where (= [TaskID] " ROW ")))"},
        {"UPDATE [sys_Scheduler_Task] SET Paused = 1,ModificationDate = #0000000042# WHERE TaskID = " ROW,
         "(update [sys_Scheduler_Task] (set (= [Paused] 1) (= [ModificationDate] #42#)) (where (= [TaskID] " ROW ")))"},
        {"SELECT [StartDateTime],Interval,ModificationDate FROM [sys_Scheduler_Task] WHERE TaskID = " ROW,
         "(select ([StartDateTime] [Interval] [ModificationDate]) (from [sys_Scheduler_Task]) (where (= [TaskID] " ROW
         ")))"},
        // User settings, templates, alerts, VR studio setups.
        {"SELECT [UserID] FROM [kez_UserSettings] WHERE UserID = 12",
         "(select ([UserID]) (from [kez_UserSettings]) (where (= [UserID] 12)))"},
        {"DELETE FROM [kez_UserSettings] WHERE [kez_UserSettings].[UserID] = 12",
         "(delete [kez_UserSettings] (where (= [kez_UserSettings].[UserID] 12)))"},
        {"SELECT [Name] FROM [sys_AddOn_Template] WHERE Name = 'Weather ''live'''",
         "(select ([Name]) (from [sys_AddOn_Template]) (where (= [Name] 'Weather ''live''')))"},
        {"SELECT * FROM [sys_Alert] WHERE ApplicationID = " DEPLOY_APP,
         "(select * (from [sys_Alert]) (where (= [ApplicationID] " DEPLOY_APP ")))"},
        {"INSERT [ApplicationID],Level,Subject,Description,CollectForMinutes,EmailAccount INTO [sys_Alert] VALUES "
         "(" DEPLOY_APP ",850,'Deploy failed','Größe ''überschritten''',30,'ops@example.org')",
         "(insert ([ApplicationID] [Level] [Subject] [Description] [CollectForMinutes] [EmailAccount]) (into "
         "[sys_Alert]) (values " DEPLOY_APP " 850 'Deploy failed' 'Größe ''überschritten''' 30 'ops@example.org'))"},
        {"INSERT [StudioID],CameraID,Value INTO [kez_VRStudio_Setup] VALUES (3,7,'<Setup v=\"1\"/>')",
         "(insert ([StudioID] [CameraID] [Value]) (into [kez_VRStudio_Setup]) (values 3 7 '<Setup v=\"1\"/>'))"},
        {"SELECT * FROM [kez_VRStudio_Setup]", "(select * (from [kez_VRStudio_Setup]))"},
        {"SELECT * FROM [sys_AddOn]", "(select * (from [sys_AddOn]))"},
        {"SELECT * FROM [kez_UserSettings]", "(select * (from [kez_UserSettings]))"},
        {"SELECT * FROM [sys_Scheduler_Task] WHERE ApplicationID = " DEPLOY_APP,
         "(select * (from [sys_Scheduler_Task]) (where (= [ApplicationID] " DEPLOY_APP ")))"},
    });
}

// Hand-built statements: qualified names, joins, RQLLIKE, long OR chains.
TEST(RqlParserTest, HandBuiltStatementsParse)
{
    // Conditions come out as at most two levels: an "or" node over "and" nodes, with the wrapper
    // dropped when it would hold a single member. So "A AND B OR A AND C" gives "(or (and A B)
    // (and A C))", repeating A just as written, with no factoring out. NOT RQLLIKE is one operator
    // of its own, printed as not-rqllike, and not a negation around rqllike. A qualified name
    // keeps its table part in the tree.
    ExpectTrees({
        {"SELECT " JOURNAL_COLUMNS " FROM [sys_Journal]", "(select (" JOURNAL_COLUMNS_TREE ") (from [sys_Journal]))"},
        {"SELECT [sys_Application].[ApplicationID], [sys_Application].[Name] FROM [sys_Application]",
         "(select ([sys_Application].[ApplicationID] [sys_Application].[Name]) (from [sys_Application]))"},
        {"SELECT [sys_Application].[ApplicationID], [sys_Application].[Name] FROM [sys_Alert], [sys_Application] "
         "WHERE [sys_Application].[ApplicationID] = [sys_Alert].[ApplicationID]",
         "(select ([sys_Application].[ApplicationID] [sys_Application].[Name]) (from [sys_Alert] [sys_Application]) "
         "(where (= [sys_Application].[ApplicationID] [sys_Alert].[ApplicationID])))"},
        // Scheduled deploy tasks, without and with a like text.
        {"SELECT " TASK_COLUMNS " FROM [sys_Scheduler_Task] WHERE " TASK_APP,
         "(select " TASK_COLUMNS_TREE " (from [sys_Scheduler_Task]) (where " TASK_APP_TREE "))"},
        {"SELECT " TASK_COLUMNS " FROM [sys_Scheduler_Task] WHERE " TASK_APP
         " AND [sys_Scheduler_Task].[Name] RQLLIKE '*O''Neil*' OR " TASK_APP
         " AND [sys_Scheduler_Task].[Note] RQLLIKE '*O''Neil*' OR " TASK_APP
         " AND [sys_Scheduler_Task].[Command] RQLLIKE '*O''Neil*'",
         "(select " TASK_COLUMNS_TREE " (from [sys_Scheduler_Task]) (where (or (and " TASK_APP_TREE
         " (rqllike [sys_Scheduler_Task].[Name] '*O''Neil*')) (and " TASK_APP_TREE
         " (rqllike [sys_Scheduler_Task].[Note] '*O''Neil*')) (and " TASK_APP_TREE
         " (rqllike [sys_Scheduler_Task].[Command] '*O''Neil*')))))"},
        // Finished deploy tasks: both levels with every optional term.
        {"SELECT " JOURNAL_COLUMNS ", [sys_Journal].[Data] FROM [sys_Journal] WHERE [sys_Journal].[AlertLevel] = 10 "
         "AND [sys_Journal].[Date] >= #1700000000# AND [sys_Journal].[Date] <= #1800000000# AND [sys_Journal].[Data] "
         "RQLLIKE '*ok*' AND [sys_Journal].[Data] NOT RQLLIKE '*test*' AND [sys_Journal].[ApplicationID] = " DEPLOY_APP
         " OR [sys_Journal].[AlertLevel] = 20 AND [sys_Journal].[ApplicationID] = " DEPLOY_APP,
         "(select (" JOURNAL_COLUMNS_TREE " [sys_Journal].[Data]) (from [sys_Journal]) (where (or (and (= "
         "[sys_Journal].[AlertLevel] 10) (>= [sys_Journal].[Date] #1700000000#) (<= [sys_Journal].[Date] "
         "#1800000000#) (rqllike [sys_Journal].[Data] '*ok*') (not-rqllike [sys_Journal].[Data] '*test*') (= "
         "[sys_Journal].[ApplicationID] " DEPLOY_APP ")) (and (= [sys_Journal].[AlertLevel] 20) (= "
         "[sys_Journal].[ApplicationID] " DEPLOY_APP ")))))"},
        // The journal view: one clause per alert key.
        {"SELECT " JOURNAL_COLUMNS " FROM [sys_Journal] WHERE [sys_Journal].[AlertLevel] = 850 AND "
         "[sys_Journal].[SystemID] = " ROW " OR [sys_Journal].[AlertLevel] = 1000 AND [sys_Journal].[ApplicationID] "
         "= " DEPLOY_APP,
         "(select (" JOURNAL_COLUMNS_TREE ") (from [sys_Journal]) (where (or (and (= [sys_Journal].[AlertLevel] 850) "
         "(= [sys_Journal].[SystemID] " ROW ")) (and (= [sys_Journal].[AlertLevel] 1000) (= "
         "[sys_Journal].[ApplicationID] " DEPLOY_APP ")))))"},
    });
}

TEST(RqlParserTest, RqlCommandsParse)
{
    // The number of UUIDs decides the kind of GET: one gives rql-get-row, while two joined by a
    // dot give rql-get-field. DEL and SET need the pair, and SET adds one literal of whatever
    // kind: text, number, time or NULL. REP takes a time, a text and a row, then after the '$' a
    // complete INSERT, which is nested in the tree as it would be printed alone.
    ExpectTrees({
        {"RQL GET " ROW, "(rql-get-row " ROW ")"},
        {"RQL GET {46EA1166-07D6-466A-8CB69CCFC2F60388}." ROW,
         "(rql-get-field {46EA1166-07D6-466A-8CB69CCFC2F60388} " ROW ")"},
        {"RQL GET {FF1256C3-8680-4401-A6A085044B1112E2}.{00000000-0000-0000-0000000000000001}",
         "(rql-get-field {FF1256C3-8680-4401-A6A085044B1112E2} {00000000-0000-0000-0000000000000001})"},
        {"RQL DEL {A88B81C4-F368-49F8-8237C576EF79629D}." ROW,
         "(rql-del {A88B81C4-F368-49F8-8237C576EF79629D} " ROW ")"},
        {"RQL DEL {7D1ABEF6-7EC7-4307-9D01C3CE27F0814D}." ROW,
         "(rql-del {7D1ABEF6-7EC7-4307-9D01C3CE27F0814D} " ROW ")"},
        {"RQL SET {FABE68A4-B008-4451-9AACD19685DE9047}." ROW " = 'Disk ''D'' full'",
         "(rql-set {FABE68A4-B008-4451-9AACD19685DE9047} " ROW " 'Disk ''D'' full')"},
        {"RQL SET {FF293A89-E066-4F7F-9EF65F989A914657}." ROW " = 30",
         "(rql-set {FF293A89-E066-4F7F-9EF65F989A914657} " ROW " 30)"},
        {"RQL SET {A31A7D03-56B3-4013-A88B35912D64E652}." ROW " = #1700000000#",
         "(rql-set {A31A7D03-56B3-4013-A88B35912D64E652} " ROW " #1700000000#)"},
        {"RQL SET {24ECDF9B-0B55-4880-9A2528C829776B8E}." ROW " = NULL",
         "(rql-set {24ECDF9B-0B55-4880-9A2528C829776B8E} " ROW " NULL)"},
        {"RQL REP #0#, '', " ROW " $ INSERT [StudioID], [CameraID], [Value] INTO [kez_VRStudio_Setup] VALUES (3, 7, "
         "'<Setup/>')",
         "(rql-rep #0# '' " ROW " (insert ([StudioID] [CameraID] [Value]) (into [kez_VRStudio_Setup]) (values 3 7 "
         "'<Setup/>')))"},
        {"RQL STOP MY DELETE NOTIFICATIONS", "(rql-stop-my-delete-notifications)"},
        {"RQL RUN ALL MY NOTIFICATIONS", "(rql-run-all-my-notifications)"},
        {"RQL GET TVK CHECKSUM", "(rql-get-tvk-checksum)"},
    });
}

// Places each literal in an RQL SET command, whose tree holds exactly one value, so the literal
// can be checked without walking a condition or a column list.
TEST(RqlParserTest, LiteralForms)
{
    struct SLiteralCase
    {
        // A std::string, because the test joins it to a string literal with +, which two plain
        // character pointers would not allow.
        std::string literal;
        Literal::Kind kind;
        const char* text; // ToText of the literal
    };
    // Shows what ToText normalises and what it keeps. Integers and times lose leading zeros, so
    // 0042 gives 42 and #-0000000042# gives #-42#, but a decimal keeps its digits, so 2.50000000
    // stays as it is. The two longest integers are the limits of a signed 64-bit value; the lower
    // one fits only if the sign is taken together with the digits. A UUID is also accepted with a
    // fourth dash and in lower case, and is printed in upper case with three dashes. Comment marks
    // inside quotes are plain text.
    const std::vector<SLiteralCase> cases = {
        {"0", Literal::Kind::Integer, "0"},
        {"42", Literal::Kind::Integer, "42"},
        {"-7", Literal::Kind::Integer, "-7"},
        {"0042", Literal::Kind::Integer, "42"},
        {"9223372036854775807", Literal::Kind::Integer, "9223372036854775807"},
        {"-9223372036854775808", Literal::Kind::Integer, "-9223372036854775808"},
        {"2.50000000", Literal::Kind::Decimal, "2.50000000"},
        {"-3.00000000", Literal::Kind::Decimal, "-3.00000000"},
        {"'O''Neil'", Literal::Kind::Text, "'O''Neil'"},
        {"''", Literal::Kind::Text, "''"},
        {"''''", Literal::Kind::Text, "''''"},
        {"'two\nlines'", Literal::Kind::Text, "'two\nlines'"},
        {"'Größe'", Literal::Kind::Text, "'Größe'"},
        {"'no /* comment */ // here'", Literal::Kind::Text, "'no /* comment */ // here'"},
        {"{49DEE533-C6FB-4837-9841B0BF403E0C89}", Literal::Kind::Uuid, DEPLOY_APP},
        {"{49dee533-c6fb-4837-9841-b0bf403e0c89}", Literal::Kind::Uuid, DEPLOY_APP},
        {"#0000000042#", Literal::Kind::Time, "#42#"},
        {"#0000000000#", Literal::Kind::Time, "#0#"},
        {"#-0000000042#", Literal::Kind::Time, "#-42#"},
        {"#1#", Literal::Kind::Time, "#1#"},
        {"NULL", Literal::Kind::Null, "NULL"},
        {"null", Literal::Kind::Null, "NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        const ParseResult result = Parser::Parse("RQL SET " DEPLOY_APP "." ROW " = " + c.literal);
        ASSERT_TRUE(result) << result.error.ToText();
        // The statement is an optional holding a variant, so &* yields the address that get_if
        // wants. It returns null when another kind of statement was parsed, and the assertion
        // below must stop the test before the pointer is used.
        const auto* set = std::get_if<RqlSet>(&*result.statement);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->value.kind, c.kind);
        EXPECT_EQ(ToText(set->value), c.text);
        // The offset counts bytes from the start of the statement to the first byte of the
        // literal, including its sign, quote, brace or '#'. Here that is 8 + 37 + 1 + 37 + 3 = 86
        // for each case.
        EXPECT_EQ(set->value.offset, std::string("RQL SET " DEPLOY_APP "." ROW " = ").size());
    }
}

// The values the executor binds, not only their text.
TEST(RqlParserTest, TreeHoldsTypedValuesAndOffsets)
{
    // One statement that brings together a negative time, a doubled quote, three ways to write a
    // column and three kinds of value, so a single parse can be inspected field by field.
    const std::string statement =
        "RQL REP #-5#, 'it''s', " ROW " $ INSERT [a], [t].[b], c INTO [tab] VALUES (-2.25, 'x''y', " DEPLOY_APP ")";
    const ParseResult result = Parser::Parse(statement);
    ASSERT_TRUE(result) << result.error.ToText();
    // std::get throws if the variant holds another kind, which fails the test without an extra
    // check.
    const auto& rep = std::get<RqlRep>(*result.statement);
    EXPECT_EQ(rep.time, -5);
    // The node holds the decoded text: the doubled quote in 'it''s' has become one. ToText doubles
    // it again, so comparing printed trees alone would not show whether the stored value was
    // decoded.
    EXPECT_EQ(rep.text, "it's");
    EXPECT_EQ(rep.row, CUUID(ROW));
    // Fatal, since the lines below index into the vector and would read past its end if a column
    // were lost.
    ASSERT_EQ(rep.insert.columns.size(), 3u);
    EXPECT_EQ(rep.insert.columns[1].table, "t");
    EXPECT_EQ(rep.insert.columns[1].column, "b");
    // For a qualified column the offset points at the bracket of the table part, not at that of
    // the column.
    EXPECT_EQ(rep.insert.columns[1].offset, statement.find("[t].[b]"));
    // A column written without a table has an empty table name, which is how the tree tells c from
    // [t].[b].
    EXPECT_EQ(rep.insert.columns[2].table, "");
    EXPECT_EQ(rep.insert.table.name, "tab");
    EXPECT_EQ(rep.insert.table.offset, statement.find("[tab]"));
    ASSERT_EQ(rep.insert.values.size(), 3u);
    // A decimal is stored twice, as a double and as the digits it was written with. The text keeps
    // digits that a conversion to double may lose; -2.25 itself has an exact binary value.
    EXPECT_DOUBLE_EQ(rep.insert.values[0].decimal, -2.25);
    EXPECT_EQ(rep.insert.values[0].text, "-2.25");
    EXPECT_EQ(rep.insert.values[1].text, "x'y");
    EXPECT_EQ(rep.insert.values[2].uuid, CUUID(DEPLOY_APP));

    const ParseResult join = Parser::Parse("SELECT * FROM [a], [b] WHERE [a].[x] = [b].[y] AND z = 1");
    ASSERT_TRUE(join);
    const auto& select = std::get<SelectStatement>(*join.statement);
    // The star sets a flag and leaves the column list empty. Code that walks the columns must look
    // at the flag first, or it would take SELECT * for a statement that asks for nothing.
    EXPECT_TRUE(select.allColumns);
    EXPECT_TRUE(select.columns.empty());
    ASSERT_EQ(select.tables.size(), 2u);
    // The condition is a list of OR branches, each a list of predicates joined by AND. With no OR
    // in the statement there is one branch, which at(0) reads, throwing if the list is empty.
    const auto& predicates = select.where->conjunctions.at(0).predicates;
    ASSERT_EQ(predicates.size(), 2u);
    // The right side of a comparison is either a literal or another column, held in two optionals.
    // For [a].[x] = [b].[y] otherColumn is set and value is empty; for z = 1 it is the other way
    // round.
    EXPECT_FALSE(predicates[0].value.has_value());
    ASSERT_TRUE(predicates[0].otherColumn.has_value());
    EXPECT_EQ(predicates[0].otherColumn->table, "b");
    EXPECT_FALSE(predicates[1].otherColumn.has_value());
    EXPECT_EQ(predicates[1].value->integer, 1);
}

TEST(RqlParserTest, LexicalFreedoms)
{
    // Each input is spelled unusually but has to give the same kind of tree as the usual spelling.
    // Letter case is ignored for keywords and kept for names, so "B is not null" prints [B]. For
    // precedence, "a = 1 OR b = 2 AND c = 3 OR d = 4" gives an "or" of three members, the middle
    // one an "and" of b and c. Value, Level and Data need no brackets outside the places where the
    // grammar expects a keyword, but Select and From do.
    ExpectTrees({
        // Keywords in any letter case; names keep theirs.
        {"select [a] from [t] where a = 1 and B is not null or c rqllike 'x' or d not rqllike 'y' or e like 'z'",
         "(select ([a]) (from [t]) (where (or (and (= [a] 1) (is-not-null [B])) (rqllike [c] 'x') (not-rqllike [d] "
         "'y') (like [e] 'z'))))"},
        {"rql get tvk checksum", "(rql-get-tvk-checksum)"},
        {"Rql Stop My Delete Notifications", "(rql-stop-my-delete-notifications)"},
        // Whitespace and comments anywhere between tokens, none needed around punctuation.
        {"/* lead */ SELECT /* in\nside */ * // rest of line\nFROM [t] // trailing", "(select * (from [t]))"},
        {"\tSELECT\n*\r\nFROM\n[t]\n", "(select * (from [t]))"},
        {"SELECT[a],[b]FROM[t]WHERE[a]=1", "(select ([a] [b]) (from [t]) (where (= [a] 1)))"},
        {"SELECT a , b FROM [t] , [u]", "(select ([a] [b]) (from [t] [u]))"},
        {"RQL GET " DEPLOY_APP " . " ROW, "(rql-get-field " DEPLOY_APP " " ROW ")"},
        {"RQL SET " DEPLOY_APP "." ROW "=-1", "(rql-set " DEPLOY_APP " " ROW " -1)"},
        // A keyword stands as a name only in brackets; other words are plain names.
        {"SELECT [Select], [From], Value, Level, Data FROM [Where]",
         "(select ([Select] [From] [Value] [Level] [Data]) (from [Where]))"},
        {"SELECT * FROM [sys table (old)]", "(select * (from [sys table (old)]))"},
        // AND binds tighter than OR.
        {"SELECT * FROM [t] WHERE a = 1 OR b = 2 AND c = 3 OR d = 4",
         "(select * (from [t]) (where (or (= [a] 1) (and (= [b] 2) (= [c] 3)) (= [d] 4))))"},
        {"SELECT * FROM [t] WHERE a = 1 AND b <> 2 AND c < 3 AND d > 4 AND e <= 5 AND f >= 6",
         "(select * (from [t]) (where (and (= [a] 1) (<> [b] 2) (< [c] 3) (> [d] 4) (<= [e] 5) (>= [f] 6))))"},
        {"SELECT * FROM [t] WHERE a = NULL", "(select * (from [t]) (where (= [a] NULL)))"},
        {"UPDATE [t] SET a = 1", "(update [t] (set (= [a] 1)))"},
        {"DELETE FROM [t]", "(delete [t])"},
    });
}

// A broken statement with the place and the wording of the error it must give. Both are compared
// exactly, so rewording a message in the parser means changing it here too.
struct SErrorCase
{
    // A std::string, not a character pointer, because some cases contain NUL bytes and a pointer
    // would end the statement at the first of them.
    std::string statement;
    // Counted in bytes from zero. It equals the statement's length when the text ends where
    // something more was expected.
    std::size_t offset;
    const char* message;
};

// The counterpart of ExpectTrees. A statement that parses against expectation ends the helper at
// once, while a wrong offset or message is recorded and the remaining cases still run.
void ExpectErrors(const std::vector<SErrorCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        const ParseResult result = Parser::Parse(c.statement);
        // The tree is streamed only when the assertion fails, which is just when the result holds
        // a statement, so the dereference is valid there.
        ASSERT_FALSE(result) << ToText(*result.statement);
        EXPECT_EQ(result.error.offset, c.offset);
        EXPECT_EQ(result.error.message, c.message);
    }
}

TEST(RqlParserTest, BrokenStatementsGiveErrorsWithPositions)
{
    using namespace std::string_literals;
    // Missing parts are reported where the next token starts, or at the end of the text: "SELECT *
    // FROM [t] WHERE" gives 23, its length. A malformed literal is reported at its first byte, and
    // a wrong number of values at the '(' of the list. A pattern error points into the quoted text
    // and allows for doubled quotes: in 'O''N[x', starting at 34, the '[' is the fourth decoded
    // character but lies at 39. The s suffix on the NUL cases keeps the bytes behind the NUL, as
    // it passes the literal's full length.
    ExpectErrors({
        {"", 0, "empty statement"},
        {"  /* only a comment */ ", 23, "empty statement"},
        {"SELEKT * FROM [t]", 0, "unknown statement"},
        {"42", 0, "unknown statement"},
        {"SELECT FROM [t]", 7, "expected a column"},
        {"SELECT * [t]", 9, "expected FROM"},
        {"SELECT * FROM t", 14, "expected a table name in brackets"},
        {"SELECT * FROM [t", 14, "unterminated name"},
        {"SELECT * FROM []", 14, "empty name"},
        {"SELECT * FROM [t\n]", 16, "invalid character in name"},
        {"SELECT [t].a FROM [t]", 11, "expected a column name in brackets"},
        {"SELECT a, FROM [t]", 10, "expected a column"},
        {"SELECT * FROM [t],", 18, "expected a table name in brackets"},
        {"SELECT * FROM [t] WHERE", 23, "expected a column"},
        {"SELECT * FROM [t] WHERE where = 1", 24, "expected a column"},
        {"SELECT * FROM [t] WHERE a", 25, "expected a comparison"},
        {"SELECT * FROM [t] WHERE a =", 27, "expected a value or a column"},
        {"SELECT * FROM [t] WHERE a = 1 AND", 33, "expected a column"},
        {"SELECT * FROM [t] WHERE a = 1 OR OR b = 2", 33, "expected a column"},
        {"SELECT * FROM [t] WHERE (a = 1)", 24, "expected a column"},
        {"SELECT * FROM [t] WHERE a == 1", 27, "expected a value or a column"},
        {"SELECT * FROM [t] WHERE a != 1", 26, "unexpected character"},
        {"SELECT * FROM [t] WHERE a IS", 28, "expected NULL"},
        {"SELECT * FROM [t] WHERE a IS NOT 5", 33, "expected NULL"},
        {"SELECT * FROM [t] WHERE a NOT LIKE 'x'", 30, "expected RQLLIKE"},
        {"SELECT * FROM [t] WHERE a LIKE 5", 31, "expected a text pattern"},
        {"SELECT * FROM [t] WHERE a RQLLIKE b", 34, "expected a text pattern"},
        {"SELECT * FROM [t] WHERE a RQLLIKE 'ab[cd'", 37, "malformed pattern: unclosed '['"},
        {"SELECT * FROM [t] WHERE a RQLLIKE 'O''N[x'", 39, "malformed pattern: unclosed '['"},
        {"SELECT * FROM [t] WHERE a LIKE 'x\\'", 33, "malformed pattern: pattern ends with an escape"},
        {"SELECT * FROM [t] ORDER BY a", 18, "unexpected text after the statement"},
        {"SELECT * FROM [t] WHERE a = 1 b", 30, "unexpected text after the statement"},
        {"SELECT * FROM [t];", 17, "unexpected character"},
        // Literals.
        {"SELECT * FROM [t] WHERE a = 'x", 28, "unterminated text"},
        {"SELECT * FROM [t] WHERE a = 'x''", 28, "unterminated text"},
        {"SELECT * FROM [t] WHERE a = 'x\0y'"s, 30, "unexpected NUL byte"},
        {"SELECT * FROM [t] WHERE a = 1\0"s, 29, "unexpected NUL byte"},
        {"SELECT * FROM [t] WHERE a = {1234}", 28, "malformed UUID"},
        {"SELECT * FROM [t] WHERE a = {49DEE533-C6FB-4837-9841B0BF403E0C8}", 28, "malformed UUID"},
        {"SELECT * FROM [t] WHERE a = {49DEE533-C6FB-4837-9841B0BF403E0C89", 28, "malformed UUID"},
        {"SELECT * FROM [t] WHERE a = {49DEE533-C6FB-4837-9841B0BF403E0C89 }", 28, "malformed UUID"},
        {"SELECT * FROM [t] WHERE a = {49DEE533C6FB-4837-9841-B0BF403E0C89-}", 28, "malformed UUID"},
        {"SELECT * FROM [t] WHERE a = #12", 28, "malformed time"},
        {"SELECT * FROM [t] WHERE a = #-#", 28, "malformed time"},
        {"SELECT * FROM [t] WHERE a = #1 2#", 28, "malformed time"},
        {"SELECT * FROM [t] WHERE a = #99999999999999999999#", 28, "time out of range"},
        {"SELECT * FROM [t] WHERE a = 9223372036854775808", 28, "number out of range"},
        {"SELECT * FROM [t] WHERE a = 1.5.2", 28, "malformed number"},
        {"SELECT * FROM [t] WHERE a = 1.", 28, "malformed number"},
        {"SELECT * FROM [t] WHERE a = 12ab", 28, "malformed number"},
        {"SELECT * FROM [t] WHERE a = .5", 28, "expected a value or a column"},
        {"SELECT * FROM [t] WHERE a = - 1", 28, "unexpected character"},
        {"SELECT * FROM [t] WHERE a = 1 /* open", 30, "unterminated comment"},
        {"SELECT * FROM [t] WHERE a = 1 / 2", 30, "unexpected character"},
        // INSERT, UPDATE, DELETE.
        {"INSERT [a],b INTO [t] VALUES (1)", 29, "the number of values differs from the number of columns"},
        {"INSERT [a] INTO [t] VALUES (1,2)", 27, "the number of values differs from the number of columns"},
        {"INSERT [a] INTO [t] VALUES 1", 27, "expected '('"},
        {"INSERT [a] INTO [t] VALUES (1 2)", 30, "expected ',' or ')'"},
        {"INSERT [a] INTO [t] VALUES ()", 28, "expected a value"},
        {"INSERT [a] INTO [t] VALUES (b)", 28, "expected a value"},
        {"INSERT [a] [t] VALUES (1)", 11, "expected INTO"},
        {"INSERT * INTO [t] VALUES (1)", 7, "expected a column"},
        {"UPDATE [t] SET a 1", 17, "expected '='"},
        {"UPDATE [t] SET a = b", 19, "expected a value"},
        {"UPDATE [t] WHERE a = 1", 11, "expected SET"},
        {"UPDATE [t] SET", 14, "expected a column"},
        {"DELETE [t]", 7, "expected FROM"},
        {"DELETE FROM [t] WHERE", 21, "expected a column"},
        // RQL commands.
        {"RQL", 3, "unknown RQL command"},
        {"RQL FOO", 4, "unknown RQL command"},
        {"RQL GET", 7, "expected a UUID or TVK"},
        {"RQL GET " ROW ".", 46, "expected a UUID"},
        {"RQL GET " ROW " extra", 46, "unexpected text after the statement"},
        {"RQL GET TVK", 11, "expected CHECKSUM"},
        {"RQL SET " ROW "." DEPLOY_APP, 83, "expected '='"},
        {"RQL SET " ROW " = 1", 46, "expected '.'"},
        {"RQL SET " ROW "." DEPLOY_APP " =", 85, "expected a value"},
        {"RQL DEL " ROW, 45, "expected '.'"},
        {"RQL DEL 42", 8, "expected a UUID"},
        {"RQL REP 0, '', " ROW " $ INSERT [a] INTO [t] VALUES (1)", 8, "expected a time"},
        {"RQL REP #0# '', " ROW " $ INSERT [a] INTO [t] VALUES (1)", 12, "expected ','"},
        {"RQL REP #0#, 5, " ROW " $ INSERT [a] INTO [t] VALUES (1)", 13, "expected a text"},
        {"RQL REP #0#, '', " ROW " INSERT [a] INTO [t] VALUES (1)", 55, "expected '$'"},
        {"RQL REP #0#, '', " ROW " $ SELECT * FROM [t]", 57, "expected INSERT"},
        {"RQL STOP MY NOTIFICATIONS", 12, "expected DELETE"},
        {"RQL RUN MY NOTIFICATIONS", 8, "expected ALL"},
    });
}

// Checks the position in the form a person reads, with line and column both counted from 1, next
// to the byte offset that starts from 0.
TEST(RqlParserTest, ErrorPositionGivesLineAndCharacterColumn)
{
    struct SPositionCase
    {
        const char* statement;
        int line;
        int column;
    };
    // The first statement is 13 bytes long and breaks off at its end, hence column 14. In the
    // second the open quote is the twelfth character of the third line, so the count restarts
    // after each newline. In the third the '#' is at byte offset 34, but two characters before it
    // take two bytes each, so 32 characters precede it and the column is 33.
    const std::vector<SPositionCase> cases = {
        {"SELECT * FROM", 1, 14},
        {"SELECT *\n  FROM [t]\n WHERE a = 'x", 3, 12},
        // "Größe" is 7 bytes and 5 characters.
        {"SELECT * FROM [Größe] WHERE b = #1", 1, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        const ParseResult result = Parser::Parse(c.statement);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error.line, c.line);
        EXPECT_EQ(result.error.column, c.column);
        EXPECT_EQ(result.error.ToText(), "line " + std::to_string(c.line) + ", column " + std::to_string(c.column) +
                                             ": " + result.error.message);
    }
    // Pins the number itself, so a change to the constant shows up as a failing test.
    EXPECT_EQ(kSyntaxErrorCode, -32668);
}

TEST(RqlParserTest, LengthIsCappedAndLongStatementsParseInLinearTime)
{
    // Ends with the opening quote of the text, so whatever is appended up to the closing quote
    // belongs to one literal.
    const std::string prefix = "RQL SET " DEPLOY_APP "." ROW " = '";
    // Fills the statement to exactly the permitted length. The extra 1 taken off leaves room for
    // the closing quote, and the assertion below guards this sum, since the test would otherwise
    // miss the border by a byte.
    std::string atLimit = prefix + std::string(kMaxStatementLength - prefix.size() - 1, 'x') + "'";
    ASSERT_EQ(atLimit.size(), kMaxStatementLength);
    const ParseResult big = Parser::Parse(atLimit);
    ASSERT_TRUE(big) << big.error.ToText();
    // The literal must arrive in full: its length is the limit less the prefix and the closing
    // quote, so nothing was cut off.
    EXPECT_EQ(std::get<RqlSet>(*big.statement).value.text.size(), kMaxStatementLength - prefix.size() - 1);

    // Adds one byte inside the quotes. The statement stays well formed, so its length is the one
    // thing left to reject.
    atLimit.insert(prefix.size(), "y");
    const ParseResult tooLong = Parser::Parse(atLimit);
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error.message, "statement too long");
    // The error points at the first byte past the limit, not at the start of the statement or at
    // its last byte.
    EXPECT_EQ(tooLong.error.offset, kMaxStatementLength);

    // A flat tree however long the condition: a deep one would overflow the stack when destroyed.
    std::string chain = "SELECT * FROM [t] WHERE a = 1";
    // With 100000 terms the chain comes to 1150015 bytes: 29 for the start, 50000 times 9 for the
    // OR terms and 49999 times 14 for the AND terms. It has to stay within kMaxStatementLength, or
    // the length check would answer before the condition is parsed.
    constexpr std::size_t terms = 100000;
    for (std::size_t i = 1; i < terms; ++i)
        chain += (i % 2) ? " OR a = 1" : " AND b IS NULL";
    // The steady clock does not jump when the system time is set, so the measured span is real
    // elapsed time. The limit of 20 seconds is far above what linear work on about a megabyte
    // needs, which leaves room for slow machines.
    const auto start = std::chrono::steady_clock::now();
    const ParseResult longChain = Parser::Parse(chain);
    ASSERT_TRUE(longChain) << longChain.error.ToText();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    const auto& condition = *std::get<SelectStatement>(*longChain.statement).where;
    // Odd steps open a new OR branch and even steps add to the latest one. There are 50000 odd
    // numbers from 1 to 99999, and the opening term makes the first branch, so 50001 are expected.
    EXPECT_EQ(condition.conjunctions.size(), terms / 2 + 1);
}

// One pattern, one text and whether the pattern covers the text from its first to its last
// character. Both are raw bytes that may be invalid UTF-8, as the last cases of the table are.
struct SMatchCase
{
    std::string pattern;
    std::string text;
    bool matches;
};

TEST(LikePatternTest, MatchesWholeTextsByCodePoint)
{
    // In a set, ']' straight after '[' or '[!' is a member, '-' at either end is a plain
    // character, and [c-a] works like [a-c]. A set or '?' takes exactly one character, so neither
    // matches an empty text. For a*b*c on "abcbc" the second star must stretch over "cb" to reach
    // the final c. A four-byte character counts as one, while the stray byte \xC3 does not match
    // the first half of a two-byte character. The literal "a\xC3" "c" is split because c is a hex
    // digit and would be read into the escape.
    const std::vector<SMatchCase> cases = {
        {"News", "News", true},
        {"News", "news", false},
        {"News", "News!", false},
        {"News", "Breaking News", false},
        {"*News*", "Breaking News today", true},
        {"", "", true},
        {"", "a", false},
        {"*", "", true},
        {"*", "anything at all", true},
        {"**a", "a", true},
        {"?", "", false},
        {"?", "a", true},
        {"?", "ö", true},
        {"??", "ö", false},
        {"?", "\xF0\x9F\x98\x80", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbY", false},
        {"a*b*c", "abcbc", true},
        {"*a", "bbba", true},
        {"a*", "ba", false},
        {"*.xml", "deploy.xml", true},
        {"*?*", "", false},
        {"[abc]", "b", true},
        {"[abc]", "d", false},
        {"[!abc]", "d", true},
        {"[!abc]", "a", false},
        {"[!abc]", "", false},
        {"[a-c]x", "bx", true},
        {"[c-a]", "b", true},
        {"[a-c]", "d", false},
        {"[A-Z0-9]*", "K7", true},
        {"[]]", "]", true},
        {"[!]]", "a", true},
        {"[!]]", "]", false},
        {"[a-]", "-", true},
        {"[-a]", "-", true},
        {"[ä-ö]", "ö", true},
        {"[ä-ö]", "z", false},
        {"\\*", "*", true},
        {"\\*", "a", false},
        {"\\[x", "[x", true},
        {"[\\]]", "]", true},
        {"[\\!a]", "!", true},
        {"*O'Neil*", "Ticket for O'Neil", true},
        // A stray byte is one character that only the same byte matches.
        {"\xFF", "\xFF", true},
        {"?", "\xFF", true},
        {"a?c",
         "a\xC3"
         "c",
         true},
        {"\xC3", "\xC3\xA4", false},
        {"[\xC3]", "\xC3\xA4", false},
    };
    for (const auto& c : cases) {
        // Shows both strings in quotes, so that empty ones can still be recognised in a failure
        // message.
        SCOPED_TRACE("pattern '" + c.pattern + "' text '" + c.text + "'");
        const auto pattern = LikePattern::Compile(c.pattern);
        // Compile returns an empty optional for a malformed pattern, so this must hold before the
        // pattern is used below.
        ASSERT_TRUE(pattern.has_value());
        EXPECT_EQ(pattern->Matches(c.text), c.matches);
    }
}

TEST(LikePatternTest, MalformedPatternsDoNotCompile)
{
    // A pattern that must be refused, with the error expected for it. The offset counts within the
    // pattern alone; the parser tests above cover the same messages with positions shifted to the
    // whole statement.
    struct SBadPattern
    {
        const char* pattern;
        std::size_t offset;
        const char* message;
    };
    // An unclosed set is reported at its '[', not at the end of the pattern, so "*[a-" gives 1.
    // "[]" is unclosed because the ']' counts as the first member. In "[a\\" the text also ends
    // with an escape, yet the open set is what gets reported; the escape message is for a
    // backslash outside a set, as in "abc\\", where offset 3 is the backslash itself.
    const std::vector<SBadPattern> cases = {
        {"[abc", 0, "unclosed '['"},
        {"x[", 1, "unclosed '['"},
        {"[!", 0, "unclosed '['"},
        {"[]", 0, "unclosed '['"},
        {"*[a-", 1, "unclosed '['"},
        {"[a\\", 0, "unclosed '['"},
        {"abc\\", 3, "pattern ends with an escape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Created anew for each case, so values left by an earlier pattern cannot make a later
        // check pass. The argument may be left out, as the other tests do when they do not need
        // the reason.
        LikePattern::Error error;
        EXPECT_FALSE(LikePattern::Compile(c.pattern, &error).has_value());
        EXPECT_EQ(error.offset, c.offset);
        EXPECT_EQ(error.message, c.message);
    }
}

// Guards the running time of patterns with many stars, where a matcher that tries each way to
// divide the text among them would not finish in useful time.
TEST(LikePatternTest, ManyStarsOnALongTextStayFast)
{
    const auto pattern = LikePattern::Compile("*a*a*a*a*a*a*a*a*b");
    ASSERT_TRUE(pattern.has_value());
    // A run of the one letter the pattern repeats gives each star the greatest number of places to
    // stop. For eight letters spread over 100000 positions the possible choices are far too many
    // to go through.
    const std::string text(100000, 'a');
    const auto start = std::chrono::steady_clock::now();
    // The slow direction: there is no b in the text, so the matcher has to rule out a match
    // instead of stopping at the first one.
    EXPECT_FALSE(pattern->Matches(text));
    // With the b at the very end the same pattern matches, which shows that the quick refusal
    // above does not come from giving up early. Both calls share the time limit below.
    EXPECT_TRUE(pattern->Matches(text + "b"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

} // namespace
