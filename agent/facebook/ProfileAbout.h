#pragma once

// The profile's single entries (about me, quotations, birthday, gender, contact details, home
// town, relationship, skills): each entry of the profile's "about" page has an edit link that
// opens an inline editor holding one or more audience controls. A review opens every entry's
// editor, reads its controls into the entry's property and cancels; an update sets the
// controls to the policy and saves. Several entries share one property (two phone numbers);
// a review then keeps the widest audience found among them.
//
// Each class names its section of the about page and its entries in a table; one step works
// through the table in order and is run again from the first entry when one of them is not
// done yet. An entry the profile does not show (no edit link) is skipped.

#include "agent/facebook/FacebookSectionAction.h"

#include <set>
#include <vector>

namespace Facebook {

class CFacebookAbout : public CFacebookSectionAction {
public:
    int Run() override;

    // The section of the about page that holds the class's entries; empty when not shown.
    virtual Mshtml::CDispatchDriver GetSection(const Mshtml::CDispatchDriver& document) = 0;
    // Edits one entry: opens its editor (link holds link text), works its audience controls
    // (index -1: all of them; 0, 1, ...: the one at that position) and closes it. 1 also when
    // the section has no such link; 0 to be tried again.
    virtual int EditField(const Mshtml::CDispatchDriver& document, const QString& link,
        Settings::CPermissionProp* property, int index, bool byHref);
    // Cancels (review) or saves (update) the editor and waits until the entry is shown again,
    // answering the site's password re-prompt meanwhile. 1 when closed, or when the section is
    // gone.
    virtual int CloseEditor(
        const Mshtml::CDispatchDriver& document, const Mshtml::CDispatchDriver& form, const QString& link);
    // Clicks the entry's edit link and waits for its editor; empty when another editor is
    // still open, there is no link or the step timer expired.
    virtual Mshtml::CDispatchDriver OpenEditor(const Mshtml::CDispatchDriver& section, const QString& link);
    // The open editor of the section; empty when none is open.
    virtual Mshtml::CDispatchDriver GetEditForm(const Mshtml::CDispatchDriver& section);

protected:
    // One row of a class's table: the edit link's text, the control(s) and the property.
    struct CEntry {
        QString link;
        int index; // -1: every control of the editor
        Settings::CPermissionProp* property;
        bool byHref = false; // the link is found by its href alone
    };

    // query is the section parameter added to the profile address ("&section=bio").
    CFacebookAbout(Settings::CFacebookSettings& settings, const QString& query);

    // The class's entries in the order the step edits them.
    virtual std::vector<CEntry> Entries() = 0;
    // What the step does after the table's entries (the gender entry); 1 when done.
    virtual int EditExtra(const Mshtml::CDispatchDriver& document);

private:
    static int EntriesStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    // Review of an entry's controls 0 .. count-1 into property, keeping the widest audience
    // among them and among the entries of this pass that share the property.
    int ReadAllControls(const Mshtml::CDispatchDriver& form, Settings::CPermissionProp* property, int count);

protected:
    // After an entry was edited: the step timer starts again, once per entry of the table.
    void RestartStepTimer();

private:
    QString m_query;
    // The properties read in the current pass of the step.
    std::set<const Settings::CPermissionProp*> m_readThisPass;
    // The entry the step is at (its position in Entries(); past the end: the extra part), and
    // the entries that have been edited at least once.
    int m_currentEntry = 0;
    std::set<int> m_entriesDone;
};

// The "about" text: pagelet_bio.
class CFacebookAboutMe : public CFacebookAbout {
public:
    explicit CFacebookAboutMe(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CFacebookAboutMe(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CFacebookAboutMe"); }
    Mshtml::CDispatchDriver GetSection(const Mshtml::CDispatchDriver& document) override;

protected:
    std::vector<CEntry> Entries() override;
};

// Favourite quotations: pagelet_quotes.
class CFacebookQuotes : public CFacebookAbout {
public:
    explicit CFacebookQuotes(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CFacebookQuotes(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CFacebookQuotes"); }
    Mshtml::CDispatchDriver GetSection(const Mshtml::CDispatchDriver& document) override;

protected:
    std::vector<CEntry> Entries() override;
};

// Birthday (date and year, each its own control), interests, languages, religious and
// political views, and whether the gender is shown: pagelet_basic.
class CFacebookBasicInfo : public CFacebookAbout {
public:
    explicit CFacebookBasicInfo(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CFacebookBasicInfo(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CFacebookBasicInfo"); }
    Mshtml::CDispatchDriver GetSection(const Mshtml::CDispatchDriver& document) override;

    // The gender entry: its editor's "sex_visibility" box against FShowMySex. Unlike the other
    // entries, a missing gender link fails (0). An unattended job only hides the gender.
    int EditGender(const Mshtml::CDispatchDriver& document);

protected:
    std::vector<CEntry> Entries() override;
    int EditExtra(const Mshtml::CDispatchDriver& document) override { return EditGender(document); }
};

// Email addresses, phone numbers, screen names, address and web site: pagelet_contact.
class CFacebookContactInfo : public CFacebookAbout {
public:
    explicit CFacebookContactInfo(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CFacebookContactInfo(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CFacebookContactInfo"); }
    Mshtml::CDispatchDriver GetSection(const Mshtml::CDispatchDriver& document) override;

protected:
    std::vector<CEntry> Entries() override;
};

// Current city and home town: pagelet_hometown.
class CFacebookLiving : public CFacebookAbout {
public:
    explicit CFacebookLiving(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CFacebookLiving(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CFacebookLiving"); }
    Mshtml::CDispatchDriver GetSection(const Mshtml::CDispatchDriver& document) override;

protected:
    std::vector<CEntry> Entries() override;
};

// Relationship status: pagelet_relationships.
class CFacebookRelationships : public CFacebookAbout {
public:
    explicit CFacebookRelationships(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CFacebookRelationships(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CFacebookRelationships"); }
    Mshtml::CDispatchDriver GetSection(const Mshtml::CDispatchDriver& document) override;

protected:
    std::vector<CEntry> Entries() override;
};

// Professional skills: the block of "pagelet_edit_eduwork" that holds the skills link or its
// open editor, whose form saves to "edit/save_skills.php".
class CFacebookSkills : public CFacebookAbout {
public:
    explicit CFacebookSkills(Settings::CFacebookSettings& settings);
    CWebAction* Clone() override { return new CFacebookSkills(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CFacebookSkills"); }
    Mshtml::CDispatchDriver GetSection(const Mshtml::CDispatchDriver& document) override;
    Mshtml::CDispatchDriver GetEditForm(const Mshtml::CDispatchDriver& section) override;

protected:
    std::vector<CEntry> Entries() override;
};

} // namespace Facebook
