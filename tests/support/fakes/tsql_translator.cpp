/*
 * Turns a T-SQL batch into statements that SQLite can run, and throws on any form outside a narrow
 * list. The lexer cuts the batch into token lists, translate() drops schema prefixes and applies
 * the checks common to all statements, and then the first word picks the branch that fills the
 * result. Rendering writes the tokens back as SQLite text. Lock calls, variables and SET have no
 * SQLite text and carry their parsed fields instead. One refused statement makes the whole batch
 * fail.
 */
#include "tsql_translator.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <set>

namespace {

// The kind decides which checks apply: a bracketed [Limit] is an Identifier and passes as a column
// name, while a bare Limit is a Word and is refused.
struct Token {
    enum Kind { Word, Identifier, String, NString, Number, Param, Variable, Symbol };
    Kind kind;
    std::string text; // Identifier, String, NString: the content without quotes
};

// The cast matters because toupper is undefined for negative values, which bytes of non-ASCII text
// can be where char is signed.
std::string upper(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The given word must be in capitals, as just the token's side is converted.
bool isWord(const Token& t, const char* word) {
    return t.kind == Token::Word && upper(t.text) == word;
}
bool isSymbol(const Token& t, const char* symbol) {
    return t.kind == Token::Symbol && t.text == symbol;
}

[[noreturn]] void reject(const std::string& why, const std::string& sql) {
    throw TsqlRejection("Not a T-SQL form the stores may use: " + why + " in: " + sql);
}

// Splits a batch into statements of tokens at top-level semicolons.
std::vector<std::pair<std::string, std::vector<Token>>> lex(const std::string& sql) {
    std::vector<std::pair<std::string, std::vector<Token>>> statements;
    std::vector<Token> tokens;
    size_t statementStart = 0;
    // Takes the position of the semicolon, which belongs to neither statement. Empty statements,
    // as in "a;;b" or after a closing semicolon, are dropped, so each list handed on has at least
    // one token.
    auto finish = [&](size_t end) {
        std::string text = sql.substr(statementStart, end - statementStart);
        if (!tokens.empty())
            statements.emplace_back(text, std::move(tokens));
        tokens.clear();
        statementStart = end + 1;
    };
    size_t i = 0;
    const size_t n = sql.size();
    // Reads from just after the opening mark and leaves i just past the closing one. A doubled
    // closing mark stands for one: 'it''s' gives it's, and [a]]b] gives a]b.
    auto quoted = [&](char close, size_t from) {
        std::string content;
        size_t j = from;
        for (;;) {
            if (j >= n)
                reject("an unterminated quote", sql);
            if (sql[j] == close) {
                if (j + 1 < n && sql[j + 1] == close) {
                    content += close;
                    j += 2;
                    continue;
                }
                break;
            }
            content += sql[j++];
        }
        i = j + 1;
        return content;
    };
    while (i < n) {
        const char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            // Stops at the line break and leaves it to the white-space branch. Dashes inside
            // quotes never get here, since a quoted text is consumed whole.
            while (i < n && sql[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const auto end = sql.find("*/", i + 2);
            if (end == std::string::npos)
                reject("an unterminated comment", sql);
            i = end + 2;
        } else if (c == ';') {
            finish(i);
            ++i;
        } else if ((c == 'N' || c == 'n') && i + 1 < n && sql[i + 1] == '\'') {
            // Has to be tested before the branch for words, or the N would become a word of its
            // own followed by an ordinary string.
            tokens.push_back({Token::NString, quoted('\'', i + 2)});
        } else if (c == '\'') {
            tokens.push_back({Token::String, quoted('\'', i + 1)});
        } else if (c == '[') {
            tokens.push_back({Token::Identifier, quoted(']', i + 1)});
        } else if (c == '"') {
            tokens.push_back({Token::Identifier, quoted('"', i + 1)});
        } else if (c == '`') {
            reject("a backquoted name (use [name])", sql);
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            // Letters are taken along, so that 1e5 or 0x1F stays one token.
            size_t j = i;
            while (j < n && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '.'))
                ++j;
            tokens.push_back({Token::Number, sql.substr(i, j - i)});
            i = j;
        } else if (c == '?') {
            tokens.push_back({Token::Param, "?"});
            ++i;
        } else if (c == '@') {
            // A second @ is allowed inside the name, so @@ROWCOUNT is one token.
            size_t j = i + 1;
            while (j < n &&
                   (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_' || sql[j] == '@'))
                ++j;
            tokens.push_back({Token::Variable, sql.substr(i, j - i)});
            i = j;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '#' ||
                   static_cast<unsigned char>(c) >= 0x80) {
            // Bytes from 0x80 up count as letters, which keeps UTF-8 names in one piece.
            size_t j = i;
            while (j < n && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_' ||
                             sql[j] == '#' || sql[j] == '$' || static_cast<unsigned char>(sql[j]) >= 0x80))
                ++j;
            tokens.push_back({Token::Word, sql.substr(i, j - i)});
            i = j;
        } else {
            // Two-character operators must stay together: "<=" split in two would be rendered as
            // "< =", and "||" would slip past the check that refuses it.
            static const char* pairs[] = {"||", "==", "<>", "!=", "<=", ">=", "<<", ">>"};
            std::string symbol(1, c);
            for (const char* p : pairs)
                if (sql.compare(i, 2, p) == 0)
                    symbol = p;
            tokens.push_back({Token::Symbol, symbol});
            i += symbol.size();
        }
    }
    finish(n);
    return statements;
}

// Puts a space between tokens except before a comma, a closing bracket or a dot, and after an
// opening bracket or a dot. COUNT(*) comes out as "COUNT (*)", which SQLite reads the same way.
std::string render(const std::vector<Token>& tokens) {
    std::string out;
    for (const auto& t : tokens) {
        if (!out.empty() && !(t.kind == Token::Symbol && (t.text == "," || t.text == ")" || t.text == ".")) &&
            !(out.back() == '(' || out.back() == '.'))
            out += ' ';
        switch (t.kind) {
        // Bracketed names become double-quoted ones, with inner double quotes doubled: [a"b] turns
        // into "a""b".
        case Token::Identifier: {
            out += '"';
            for (char c : t.text)
                out += c == '"' ? std::string("\"\"") : std::string(1, c);
            out += '"';
            break;
        }
        case Token::String:
        // The N prefix is dropped, since SQLite has one kind of text.
        case Token::NString: {
            out += '\'';
            for (char c : t.text)
                out += c == '\'' ? std::string("''") : std::string(1, c);
            out += '\'';
            break;
        }
        default:
            out += t.text;
        }
    }
    return out;
}

// Words that SQLite takes and SQL Server does not (or that the stores must not use).
const std::set<std::string>& foreignWords() {
    // Entries must be in capitals, because words are converted before the lookup.
    static const std::set<std::string> words{"LIMIT",    "RETURNING", "AUTOINCREMENT", "PRAGMA",  "ATTACH",
                                             "DETACH",   "GLOB",      "REGEXP",        "MATCH",   "NOTNULL",
                                             "TRUE",     "FALSE",     "ROWID",         "_ROWID_", "OID",
                                             "CONFLICT", "OFFSET",    "VACUUM",        "INDEXED", "UPSERT"};
    return words;
}

// Words that may stand before "(" without being a function call.
const std::set<std::string>& openingWords() {
    static const std::set<std::string> words{"IN",  "VALUES", "EXISTS", "AND",    "OR",   "NOT",  "WHERE",
                                             "ON",  "AS",     "SELECT", "SET",    "THEN", "ELSE", "WHEN",
                                             "BY",  "FROM",   "JOIN",   "IS",     "TOP",  "INTO", "CASE",
                                             "END", "LIKE",   "ESCAPE", "BETWEEN"};
    return words;
}

} // namespace

// The names that translate() lets through as calls. They reach the SQLite text unchanged, so
// GETDATE and LEN, which SQLite lacks, work only on a connection that defines them.
const std::vector<std::string>& TsqlTranslator::functions() {
    static const std::vector<std::string> names{"GETDATE",  "COUNT",  "SUM",   "MIN",   "MAX", "AVG",
                                                "COALESCE", "ISNULL", "UPPER", "LOWER", "LEN", "CAST"};
    return names;
}

std::vector<TsqlStatement> TsqlTranslator::translate(const std::string& batch) const {
    std::vector<TsqlStatement> result;
    for (auto& [text, source] : lex(batch)) {
        std::vector<Token> tokens;
        // "dbo." prefixes are valid T-SQL and mean nothing to SQLite.
        for (size_t i = 0; i < source.size(); ++i) {
            // Drops the name and its dot together: dbo.sales and [dbo].[sales] both end up as the
            // table alone. A "dbo" without a dot after it stays.
            const bool dbo = (isWord(source[i], "DBO") ||
                              (source[i].kind == Token::Identifier && upper(source[i].text) == "DBO")) &&
                             i + 1 < source.size() && isSymbol(source[i + 1], ".");
            if (dbo) {
                ++i;
                continue;
            }
            tokens.push_back(source[i]);
        }

        TsqlStatement st;
        st.tsql = text;
        // Empty when the statement begins with something other than a bare word, so no branch
        // below matches and the last one refuses it.
        const std::string first = tokens.front().kind == Token::Word ? upper(tokens.front().text) : "";

        // Checks common to every statement.
        for (size_t i = 0; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            const bool call = i + 1 < tokens.size() && isSymbol(tokens[i + 1], "(");
            if (t.kind == Token::Param)
                ++st.parameters;
            if (t.kind == Token::Symbol && (t.text == "||" || t.text == "=="))
                reject(t.text, text);
            if (t.kind == Token::String && std::any_of(t.text.begin(), t.text.end(), [](char c) {
                    return static_cast<unsigned char>(c) >= 0x80;
                }))
                reject("non-ASCII text in a '...' literal (SQL Server keeps it only in N'...')", text);
            if (t.kind != Token::Word)
                continue;
            const std::string word = upper(t.text);
            if (foreignWords().count(word) && !(word == "ISNULL" && call))
                reject(word, text);
            if (word == "ISNULL" && !call)
                reject("ISNULL as an operator", text);
            if (word == "WITH")
                reject("table hints or common table expressions", text);
            // SQLite accepts an empty IN () but SQL Server does not, so this raises the server's
            // syntax error and the caller meets the same failure in tests.
            if (word == "IN" && i + 2 < tokens.size() && isSymbol(tokens[i + 1], "(") &&
                isSymbol(tokens[i + 2], ")"))
                throw TsqlServerError(102, "Incorrect syntax near ')'.", "42000");
            // A type's length after AS (CAST(x AS NVARCHAR(40))) is no call either.
            if (call && !openingWords().count(word) && !m_schema.find(t.text) &&
                !(i > 0 && (isWord(tokens[i - 1], "INTO") || isWord(tokens[i - 1], "AS")))) {
                // What gets here is a real call: opening words, tables of the schema and words
                // after INTO or AS have been let through. SUBSTR(name, 1, 3), for example, is
                // refused.
                const auto& names = functions();
                if (std::find(names.begin(), names.end(), word) == names.end())
                    reject("the function " + t.text + " (not one of the stand-in's T-SQL functions)", text);
            }
            // The SELECT branch rewrites a TOP in second place and no other, so one in a subquery
            // would reach SQLite untouched.
            if (word == "TOP" && !(first == "SELECT" && i == 1))
                reject("TOP outside the start of a SELECT", text);
            if (word == "OUTPUT" && first != "INSERT")
                reject("OUTPUT outside an INSERT", text);
        }
        // SQLite reads @name as a parameter and treats an unbound one as NULL, so a stray variable
        // would change results silently if it were not refused here.
        for (const Token& t : tokens)
            if (t.kind == Token::Variable &&
                !(first == "DECLARE" || first == "EXEC" || first == "EXECUTE" ||
                  (first == "SELECT" && tokens.size() >= 2 && tokens[1].kind == Token::Variable)))
                reject("a variable (" + t.text + ") outside the application-lock batch", text);

        // Gives the name without its quotes, and refuses when the statement ends early or has
        // something else in that place.
        auto tableAt = [&](size_t i) -> std::string {
            if (i >= tokens.size() || (tokens[i].kind != Token::Word && tokens[i].kind != Token::Identifier))
                reject("a missing table name", text);
            return tokens[i].text;
        };

        if (first == "SELECT" && tokens.size() >= 2 && tokens[1].kind == Token::Variable) {
            st.kind = TsqlStatement::Kind::SelectVariable;
            // Variables are stored in capitals here, in DECLARE and in EXEC, so @Result and
            // @result are the same one.
            st.variable = upper(tokens[1].text);
            if (tokens.size() == 4 && isWord(tokens[2], "AS"))
                st.alias = tokens[3].text;
            else if (tokens.size() != 2)
                reject("a SELECT of a variable with more than an alias", text);
        } else if (first == "SELECT") {
            st.kind = TsqlStatement::Kind::Select;
            // TOP moves to the end as LIMIT: "SELECT TOP 200 id FROM sales ORDER BY id DESC"
            // becomes "SELECT id FROM sales ORDER BY id DESC LIMIT 200". After the ORDER BY it
            // still picks the first rows of the sorted result.
            std::vector<Token> out = tokens;
            std::string limit;
            if (out.size() > 2 && isWord(out[1], "TOP")) {
                // One past the last token of the TOP clause: 3 for TOP 5 and 5 for TOP (5). The
                // tokens from 1 up to it are erased.
                size_t end;
                if (out[2].kind == Token::Number) {
                    limit = out[2].text;
                    end = 3;
                } else if (out.size() > 4 && isSymbol(out[2], "(") && out[3].kind == Token::Number &&
                           isSymbol(out[4], ")")) {
                    limit = out[3].text;
                    end = 5;
                } else {
                    reject("TOP without a number", text);
                }
                out.erase(out.begin() + 1, out.begin() + static_cast<long>(end));
            }
            st.sqlite = render(out) + (limit.empty() ? "" : " LIMIT " + limit);
        } else if (first == "INSERT") {
            st.kind = TsqlStatement::Kind::Insert;
            if (tokens.size() > 1 && isWord(tokens[1], "OR"))
                reject("INSERT OR ...", text);
            if (tokens.size() < 3 || !isWord(tokens[1], "INTO"))
                reject("INSERT without INTO", text);
            st.table = tableAt(2);
            // Starts with INSERT INTO and the table; the column list follows, and the rest is
            // added once the OUTPUT clause has been skipped.
            std::vector<Token> out(tokens.begin(), tokens.begin() + 3);
            size_t i = 3;
            if (i < tokens.size() && isSymbol(tokens[i], "(")) {
                out.push_back(tokens[i++]);
                while (i < tokens.size() && !isSymbol(tokens[i], ")")) {
                    // Kept in the written order, since the values below are matched to columns by
                    // position.
                    if (tokens[i].kind == Token::Word || tokens[i].kind == Token::Identifier)
                        st.insertColumns.push_back(tokens[i].text);
                    out.push_back(tokens[i++]);
                }
                if (i < tokens.size())
                    out.push_back(tokens[i++]);
            }
            // T-SQL puts OUTPUT before VALUES while SQLite wants RETURNING at the very end, so the
            // names wait here until the statement is rendered.
            std::vector<std::string> returning;
            if (i < tokens.size() && isWord(tokens[i], "OUTPUT")) {
                ++i;
                for (;;) {
                    // Each column takes three tokens: INSERTED, the dot and the name. A comma
                    // after them starts the next one.
                    if (i + 2 >= tokens.size() || !isWord(tokens[i], "INSERTED") ||
                        !isSymbol(tokens[i + 1], "."))
                        reject("OUTPUT other than INSERTED columns", text);
                    returning.push_back(tokens[i + 2].text);
                    i += 3;
                    if (i < tokens.size() && isSymbol(tokens[i], ",")) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            // Which "?" fills which column, for the error texts.
            int parameter = 0;
            // Starts the numbering after any "?" that stands before VALUES, so the numbers count
            // from 0 across the whole statement.
            for (size_t k = 0; k < i; ++k)
                parameter += tokens[k].kind == Token::Param;
            if (i + 1 < tokens.size() && isWord(tokens[i], "VALUES") && isSymbol(tokens[i + 1], "(")) {
                // Depth 1 is the row's own brackets, so commas inside a function call do not move
                // on to the next column. For (name, total, note) VALUES (?, COALESCE(?, 0), ?),
                // NAME gets parameter 0 and NOTE gets 2; TOTAL gets no entry, but its "?" is still
                // counted. The loop ends with the first row.
                size_t column = 0;
                int depth = 0;
                for (size_t k = i + 1; k < tokens.size(); ++k) {
                    if (isSymbol(tokens[k], "("))
                        ++depth;
                    else if (isSymbol(tokens[k], ")"))
                        --depth;
                    else if (depth == 1 && isSymbol(tokens[k], ","))
                        ++column;
                    else if (tokens[k].kind == Token::Param) {
                        // Only a value that is the "?" alone is known to fill the column.
                        const bool alone = (isSymbol(tokens[k - 1], ",") || isSymbol(tokens[k - 1], "(")) &&
                                           k + 1 < tokens.size() &&
                                           (isSymbol(tokens[k + 1], ",") || isSymbol(tokens[k + 1], ")"));
                        if (depth == 1 && alone && column < st.insertColumns.size())
                            st.parameterOfColumn[upper(st.insertColumns[column])] = parameter;
                        ++parameter;
                    }
                    if (depth == 0)
                        break;
                }
            }
            // With the clause left out, "INSERT INTO sales (name) OUTPUT INSERTED.id VALUES (?)"
            // ends up as "INSERT INTO sales (name) VALUES (?) RETURNING "id"".
            out.insert(out.end(), tokens.begin() + static_cast<long>(i), tokens.end());
            st.sqlite = render(out);
            if (!returning.empty()) {
                st.sqlite += " RETURNING ";
                for (size_t k = 0; k < returning.size(); ++k)
                    st.sqlite += (k ? ", \"" : "\"") + returning[k] + "\"";
            }
        } else if (first == "UPDATE") {
            st.kind = TsqlStatement::Kind::Update;
            st.table = tableAt(1);
            // Counts every "?" from the start, including those after WHERE. In "SET name = ?,
            // total = total + ? WHERE id = ?" just NAME is mapped, to 0: the second "?" does not
            // directly follow its column's "=", and the third lies outside SET.
            int parameter = 0;
            bool inSet = false;
            int depth = 0; // a FROM inside a subquery (EXISTS (SELECT ...)) is no UPDATE ... FROM
            for (size_t k = 2; k < tokens.size(); ++k) {
                if (isSymbol(tokens[k], "("))
                    ++depth;
                else if (isSymbol(tokens[k], ")"))
                    --depth;
                if (isWord(tokens[k], "SET"))
                    inSet = true;
                else if (isWord(tokens[k], "WHERE") || (depth == 0 && isWord(tokens[k], "FROM"))) {
                    if (isWord(tokens[k], "FROM"))
                        reject("UPDATE ... FROM", text);
                    // Past WHERE, "id = ?" is a comparison, which must not be taken for an
                    // assignment.
                    inSet = false;
                }
                // Looks two tokens ahead from the column name. No "?" lies between them, so the
                // current count is already the number of the one found.
                if (inSet && k + 2 < tokens.size() &&
                    (tokens[k].kind == Token::Word || tokens[k].kind == Token::Identifier) &&
                    isSymbol(tokens[k + 1], "=") && tokens[k + 2].kind == Token::Param)
                    st.parameterOfColumn[upper(tokens[k].text)] = parameter;
                parameter += tokens[k].kind == Token::Param;
            }
            st.sqlite = render(tokens);
        } else if (first == "DELETE") {
            st.kind = TsqlStatement::Kind::Delete;
            // T-SQL also allows DELETE without FROM, but SQLite does not.
            if (tokens.size() < 3 || !isWord(tokens[1], "FROM"))
                reject("DELETE without FROM", text);
            st.table = tableAt(2);
            st.sqlite = render(tokens);
        } else if (first == "SET") {
            // The exact token count works for dbo.sales too, as the prefix is already gone.
            if (tokens.size() == 4 && isWord(tokens[1], "IDENTITY_INSERT") &&
                (isWord(tokens[3], "ON") || isWord(tokens[3], "OFF"))) {
                st.kind = TsqlStatement::Kind::SetIdentityInsert;
                st.table = tableAt(2);
                st.on = isWord(tokens[3], "ON");
            } else if (tokens.size() == 3 && isWord(tokens[1], "NOCOUNT") &&
                       (isWord(tokens[2], "ON") || isWord(tokens[2], "OFF"))) {
                st.kind = TsqlStatement::Kind::SetNoCount;
                st.on = isWord(tokens[2], "ON");
            } else {
                reject("a SET other than IDENTITY_INSERT or NOCOUNT", text);
            }
        } else if (first == "DECLARE") {
            if (tokens.size() != 3 || tokens[1].kind != Token::Variable ||
                !(isWord(tokens[2], "INT") || isWord(tokens[2], "BIGINT")))
                reject("a DECLARE other than one whole-number variable", text);
            st.kind = TsqlStatement::Kind::Declare;
            st.variable = upper(tokens[1].text);
        } else if (first == "EXEC" || first == "EXECUTE") {
            // EXEC @v = sp_getapplock @Resource = N'...', @LockMode = N'Exclusive',
            //      @LockOwner = N'Transaction', @LockTimeout = n
            if (tokens.size() < 4 || tokens[1].kind != Token::Variable || !isSymbol(tokens[2], "=") ||
                !isWord(tokens[3], "SP_GETAPPLOCK"))
                reject("an EXEC other than @result = sp_getapplock", text);
            st.kind = TsqlStatement::Kind::GetAppLock;
            st.variable = upper(tokens[1].text);
            // Keyed by the argument's name in capitals, so the arguments may come in any order.
            std::map<std::string, Token> named;
            for (size_t k = 4; k < tokens.size();) {
                // A negative timeout is refused as well: the minus sign is a token of its own and
                // breaks the pattern of name, "=" and value.
                if (k + 2 >= tokens.size() || tokens[k].kind != Token::Variable ||
                    !isSymbol(tokens[k + 1], "="))
                    reject("sp_getapplock arguments not given by name", text);
                named.emplace(upper(tokens[k].text), tokens[k + 2]);
                k += 3;
                if (k < tokens.size() && !isSymbol(tokens[k++], ","))
                    reject("sp_getapplock arguments", text);
            }
            // A missing argument reads as empty text, so it fails the comparisons below and is
            // refused like a wrong one.
            auto textOf = [&](const char* name) {
                auto it = named.find(name);
                return it == named.end() ? std::string() : it->second.text;
            };
            st.resource = textOf("@RESOURCE");
            if (st.resource.empty() || upper(textOf("@LOCKMODE")) != "EXCLUSIVE" ||
                upper(textOf("@LOCKOWNER")) != "TRANSACTION" || named.size() != 4 ||
                named.at("@LOCKTIMEOUT").kind != Token::Number)
                reject("sp_getapplock other than an exclusive transaction lock with a timeout", text);
            // The token is known to be a number by now; a sign or a variable has been refused.
            st.lockTimeoutMs = std::stol(named.at("@LOCKTIMEOUT").text);
        } else {
            reject("a statement beginning with " + (first.empty() ? tokens.front().text : first), text);
        }
        result.push_back(std::move(st));
    }
    // Reached when the batch holds nothing but white space, comments or semicolons.
    if (result.empty())
        reject("an empty batch", batch);
    return result;
}
