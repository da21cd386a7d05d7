#pragma once

// The lists of the profile's "about" page: employers, colleges, schools, family members and
// places lived. Each list holds any number of entries of one kind, each with its own edit link
// and editor, and all of them share one property.
//
// The queue of such an action grows while it runs: Start pushes only the collect step, which
// finds the entries' edit links on the page and pushes one open step and one edit step per
// entry. The open step clicks the next entry's link; the edit step waits for its editor, reads
// (review: the widest audience found so far stays) or writes its one audience control, and
// cancels or saves the editor. A list without entries shows one fall-back link (its "add"
// link); an update opens it as the only entry, so that the audience of the list is still set.

#include "agent/facebook/FacebookSectionAction.h"

namespace Facebook {

class CFacebookAboutList : public CFacebookSectionAction {
public:
    // property is one of settings' properties (the action's only one).
    CFacebookAboutList(Settings::CFacebookSettings& settings, Settings::CPermissionProp& property);

    // The base Start, then a fresh list: index 0, no entries, the collect step queued.
    int Start(const QString* url) override;
    using CWebAction::Start;

    // The block of the page that holds the list's entries; empty while there is none.
    virtual Mshtml::CDispatchDriver GetSection(const Mshtml::CDispatchDriver& document) = 0;
    // Fills list (emptied first) with the entries' edit links in page order. False when the
    // list cannot be told: no section, or no entry and not exactly one fall-back link.
    virtual bool CollectItems(const Mshtml::CDispatchDriver& section, Mshtml::CElementList& list) = 0;
    // The open editor of an entry; empty while there is none.
    virtual Mshtml::CDispatchDriver GetItemForm(const Mshtml::CDispatchDriver& document) = 0;
    // Clicks the edit link of the entry at m_itemIndex; 0 when there is none.
    virtual int OpenItem(const Mshtml::CDispatchDriver& document);

    // Not owned; also listed in m_properties.
    Settings::CPermissionProp* m_property;
    // The entries' edit links, in page order.
    Mshtml::CElementList m_items;
    // The entry to edit next.
    unsigned m_itemIndex = 0;

protected:
    // Starts on the profile address the login stored, followed by sectionParameter
    // ("&section=education"). Without a stored address, or with one off the Facebook site,
    // nothing is loaded and the attempt fails with the reason: the section parameter alone
    // is no page of the site.
    int StartProfileSection(const QString& sectionParameter);

    // The collect step of the lists whose entries are found by their edit links' "ajaxify"
    // anywhere in the page (after the section's popover menus were opened): work, college,
    // school, places lived.
    bool CollectByAjaxify(const Mshtml::CDispatchDriver& section, const QString& itemText,
        const QString& fallbackLinkText, Mshtml::CElementList& list) const;
    // No entry: the list's one fall-back link; in an update it becomes the only entry, in a
    // review the list stays empty. False unless there is exactly one.
    bool UseFallbackLink(
        const Mshtml::CDispatchDriver& section, const QString& fallbackLinkText, Mshtml::CElementList& list) const;

private:
    static int CollectStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int OpenStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    static int EditStep(Mshtml::CDispatchDriver& document, CWebAction* action);
    // Waits until the entry's editor has gone after its cancel or save control was pressed. An
    // update whose save raised a dialog instead cancels the dialog and then the editor, so that
    // entry's change is abandoned. 0 when the step timer expired first.
    int WaitEditorGone(const Mshtml::CDispatchDriver& document, const Mshtml::CDispatchDriver& form);
};

// Employers: the work list inside "pagelet_edit_eduwork".
class CFacebookWork : public CFacebookAboutList {
public:
    explicit CFacebookWork(Settings::CFacebookSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CFacebookWork(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CFacebookWork"); }

    Mshtml::CDispatchDriver GetSection(const Mshtml::CDispatchDriver& document) override;
    bool CollectItems(const Mshtml::CDispatchDriver& section, Mshtml::CElementList& list) override;
    Mshtml::CDispatchDriver GetItemForm(const Mshtml::CDispatchDriver& document) override;
};

// Colleges and schools: the two education lists inside "pagelet_edit_eduwork", told apart by
// the two "add school" links (the first one's block is the colleges', the second one's the
// schools') and by the type their entries' links carry.
class CFacebookEducation : public CFacebookAboutList {
public:
    // kind: "college" or "hs".
    CFacebookEducation(Settings::CFacebookSettings& settings, Settings::CPermissionProp& property, QString kind);

    int Run() override;

    Mshtml::CDispatchDriver GetSection(const Mshtml::CDispatchDriver& document) override;
    bool CollectItems(const Mshtml::CDispatchDriver& section, Mshtml::CElementList& list) override;
    Mshtml::CDispatchDriver GetItemForm(const Mshtml::CDispatchDriver& document) override;

    const QString m_kind;
};

class CFacebookCollege : public CFacebookEducation {
public:
    explicit CFacebookCollege(Settings::CFacebookSettings& settings);

    CWebAction* Clone() override { return new CFacebookCollege(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CFacebookCollege"); }
};

class CFacebookSchool : public CFacebookEducation {
public:
    explicit CFacebookSchool(Settings::CFacebookSettings& settings);

    CWebAction* Clone() override { return new CFacebookSchool(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CFacebookSchool"); }
};

// Family members: "family-relationships-pagelet". The site draws the pagelet anew after each
// saved entry, so the links found before are gone: every opening collects them again.
class CFacebookFamily : public CFacebookAboutList {
public:
    explicit CFacebookFamily(Settings::CFacebookSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CFacebookFamily(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CFacebookFamily"); }

    Mshtml::CDispatchDriver GetSection(const Mshtml::CDispatchDriver& document) override;
    bool CollectItems(const Mshtml::CDispatchDriver& section, Mshtml::CElementList& list) override;
    Mshtml::CDispatchDriver GetItemForm(const Mshtml::CDispatchDriver& document) override;
    int OpenItem(const Mshtml::CDispatchDriver& document) override;
};

// Places lived: the list inside "pagelet_hometown"; its editor may open anywhere in the page.
class CFacebookMoved : public CFacebookAboutList {
public:
    explicit CFacebookMoved(Settings::CFacebookSettings& settings);

    int Run() override;
    CWebAction* Clone() override { return new CFacebookMoved(FacebookSettings()); }
    QString GetName() const override { return QStringLiteral("CFacebookMoved"); }

    Mshtml::CDispatchDriver GetSection(const Mshtml::CDispatchDriver& document) override;
    bool CollectItems(const Mshtml::CDispatchDriver& section, Mshtml::CElementList& list) override;
    Mshtml::CDispatchDriver GetItemForm(const Mshtml::CDispatchDriver& document) override;
};

} // namespace Facebook
