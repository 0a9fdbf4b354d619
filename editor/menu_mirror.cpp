// SPDX-License-Identifier: MIT
// Reading a platform menu item by item (position to id, id to MENUITEM and text) and building
// the GTK menu from it, then keeping it up to date.
//
// Each GTK menu shell (the bar, each submenu) has a record of the platform menu it mirrors and
// the ids it has mirrored, position by position. Bringing it up to date walks the platform
// menu's positions and inserts what is new where it stands: the platform menus of a frame only
// grow (LUMAREX appends items to submenus and puts new submenus in front of the bar's last
// item), so an id already mirrored at its position is the same item. The bar is brought up to
// date whole; a submenu up to its first registry item when it is made, and whole when it is
// first shown and from then on, so a submenu of ten thousand items costs nothing until it is
// first opened.
#include "editor/menu_mirror.h"

#include <memory>
#include <string>
#include <vector>

#include "lumarex/host_contract.h"

namespace editor {

namespace {

constexpr USHORT TEXT_BUFFER = 4096;  // longer titles are shown cut
constexpr const char* MIRROR_KEY = "lumar-menu-mirror";

struct Choice {
    HWND frame;
    USHORT id;
};

struct Mirror;

struct MirroredMenu {
    Mirror* mirror;
    HWND platform_menu;
    GtkWidget* shell;         // the GtkMenuBar or GtkMenu
    std::vector<USHORT> ids;  // the platform ids mirrored, in position order
    bool shown = false;       // shown once: kept up to date whole from then on
};

struct Mirror {
    HWND frame = NULLHANDLE;
    host::MenuTable own;
    GtkAccelGroup* accelerators = nullptr;
    OwnItemHooks hooks;
    std::vector<std::unique_ptr<MirroredMenu>> menus;  // the bar first
};

// A literal underscore is doubled first, or GTK would take it for a mnemonic mark: "~Save_All"
// becomes "_Save__All".
std::string Mnemonic(const std::string& title) {
    std::string text;
    for (char c : title) {
        if (c == '_')
            text += "__";
        else if (c == '~')
            text += '_';
        else
            text += c;
    }
    return text;
}

void OnActivate(GtkMenuItem*, gpointer data) {
    const auto* choice = static_cast<const Choice*>(data);
    WinSendMsg(choice->frame, WM_COMMAND, MPFROMSHORT(static_cast<SHORT>(choice->id)),
               MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

// Runs when the signal's closure goes, at the latest with the menu item, so each Choice lives as
// long as its item can be chosen.
void ForgetChoice(gpointer data, GClosure*) { delete static_cast<Choice*>(data); }

void AddAccelerator(GtkWidget* item, const host::MenuItemRow* row, GtkAccelGroup* accelerators) {
    if (row == nullptr || row->accelerator == nullptr) return;
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(row->accelerator, &key, &modifiers);
    if (key != 0)
        gtk_widget_add_accelerator(item, "activate", accelerators, key, modifiers,
                                   GTK_ACCEL_VISIBLE);
}

enum class Reach { OWN_ITEMS, WHOLE };

void BringUpToDate(MirroredMenu& menu, Reach reach);

void OnSubmenuShow(GtkWidget*, gpointer data) {
    auto& menu = *static_cast<MirroredMenu*>(data);
    menu.shown = true;
    BringUpToDate(menu, Reach::WHOLE);
}

// The GTK entry for the platform item `id` of `menu`; null for an id that reads back as none.
GtkWidget* MakeEntry(MirroredMenu& menu, USHORT id) {
    Mirror& mirror = *menu.mirror;
    MENUITEM item{};
    if (!WinSendMsg(menu.platform_menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&item)))
        return nullptr;
    if (item.afStyle & MIS_SEPARATOR) return gtk_separator_menu_item_new();
    std::string title(TEXT_BUFFER, '\0');
    WinSendMsg(menu.platform_menu, MM_QUERYITEMTEXT, MPFROM2SHORT(item.id, TEXT_BUFFER),
               MPFROMP(title.data()));
    title.resize(title.find('\0'));
    const host::MenuItemRow* own_row = host::FindMenuCommand(mirror.own, item.id);
    const bool check = own_row != nullptr && mirror.hooks.is_check_item != nullptr &&
                       mirror.hooks.is_check_item(item.id);
    GtkWidget* entry = check ? gtk_check_menu_item_new_with_mnemonic(Mnemonic(title).c_str())
                             : gtk_menu_item_new_with_mnemonic(Mnemonic(title).c_str());
    if (item.afStyle & MIS_SUBMENU) {
        GtkWidget* submenu = gtk_menu_new();
        gtk_menu_set_accel_group(GTK_MENU(submenu), mirror.accelerators);
        auto child =
            std::make_unique<MirroredMenu>(MirroredMenu{&mirror, item.hwndSubMenu, submenu, {}});
        g_signal_connect(submenu, "show", G_CALLBACK(OnSubmenuShow), child.get());
        BringUpToDate(*child, Reach::OWN_ITEMS);
        mirror.menus.push_back(std::move(child));
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), submenu);
    } else {
        g_signal_connect_data(entry, "activate", G_CALLBACK(OnActivate),
                              new Choice{mirror.frame, item.id}, ForgetChoice, GConnectFlags{});
        AddAccelerator(entry, own_row, mirror.accelerators);
        if (own_row != nullptr && mirror.hooks.made) mirror.hooks.made(item.id, entry);
    }
    return entry;
}

void BringUpToDate(MirroredMenu& menu, Reach reach) {
    const SHORT count =
        SHORT1FROMMR(WinSendMsg(menu.platform_menu, MM_QUERYITEMCOUNT, nullptr, nullptr));
    std::size_t mirrored = 0;  // GTK position of the next platform position
    for (SHORT position = 0; position < count; ++position) {
        const SHORT read = SHORT1FROMMR(
            WinSendMsg(menu.platform_menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(position), nullptr));
        if (read == MIT_ERROR) continue;
        const auto id = static_cast<USHORT>(read);
        if (mirrored < menu.ids.size() && menu.ids[mirrored] == id) {
            ++mirrored;
            continue;
        }
        if (reach == Reach::OWN_ITEMS && id >= lumarex::FIRST_ITEM_ID) break;
        GtkWidget* entry = MakeEntry(menu, id);
        if (entry == nullptr) continue;
        gtk_menu_shell_insert(GTK_MENU_SHELL(menu.shell), entry, static_cast<gint>(mirrored));
        gtk_widget_show_all(entry);
        menu.ids.insert(menu.ids.begin() + static_cast<std::ptrdiff_t>(mirrored), id);
        ++mirrored;
    }
}

Mirror* MirrorOf(GtkWidget* bar) {
    return bar != nullptr ? static_cast<Mirror*>(g_object_get_data(G_OBJECT(bar), MIRROR_KEY))
                          : nullptr;
}

void ForgetMirror(gpointer data) { delete static_cast<Mirror*>(data); }

}  // namespace

GtkWidget* MirrorMenuBar(HWND frame, host::MenuTable own_menus, GtkAccelGroup* accelerators,
                         const OwnItemHooks& hooks) {
    GtkWidget* bar = gtk_menu_bar_new();
    auto* mirror = new Mirror;
    mirror->frame = frame;
    mirror->own = own_menus;
    mirror->accelerators = accelerators;
    mirror->hooks = hooks;
    g_object_set_data_full(G_OBJECT(bar), MIRROR_KEY, mirror, ForgetMirror);
    const HWND platform_bar = WinWindowFromID(frame, FID_MENU);
    if (platform_bar != NULLHANDLE) {
        mirror->menus.push_back(
            std::make_unique<MirroredMenu>(MirroredMenu{mirror, platform_bar, bar, {}}));
        BringUpToDate(*mirror->menus.front(), Reach::WHOLE);
    }
    return bar;
}

void SyncMenuBar(GtkWidget* bar) {
    Mirror* mirror = MirrorOf(bar);
    if (mirror == nullptr || mirror->menus.empty()) return;
    BringUpToDate(*mirror->menus.front(), Reach::WHOLE);
    // A submenu that was shown gets its new items now; one never shown when it first is.
    for (std::size_t i = 1; i < mirror->menus.size(); ++i)
        if (mirror->menus[i]->shown) BringUpToDate(*mirror->menus[i], Reach::WHOLE);
}

}  // namespace editor
