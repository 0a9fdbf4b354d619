// Reading a platform menu item by item (position to id, id to MENUITEM and text) and building
// the GTK menu from it.
#include "editor/menu_mirror.h"

#include <string>

namespace editor {

namespace {

constexpr USHORT TEXT_BUFFER = 4096;  // longer titles are shown cut

struct Choice {
    HWND frame;
    USHORT id;
};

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

void ForgetChoice(gpointer data, GClosure*) { delete static_cast<Choice*>(data); }

void AddAccelerator(GtkWidget* item, const host::MenuItemRow* row, GtkAccelGroup* accelerators) {
    if (row == nullptr || row->accelerator == nullptr) return;
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accelerator_parse(row->accelerator, &key, &modifiers);
    if (key != 0) gtk_widget_add_accelerator(item, "activate", accelerators, key, modifiers, GTK_ACCEL_VISIBLE);
}

GtkWidget* MirrorMenu(HWND frame, HWND menu, GtkWidget* shell, host::MenuTable own, GtkAccelGroup* accelerators,
                      const OwnItemHooks& hooks) {
    const SHORT count = SHORT1FROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, nullptr, nullptr));
    for (SHORT position = 0; position < count; ++position) {
        const SHORT id = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(position), nullptr));
        if (id == MIT_ERROR) continue;
        MENUITEM item{};
        if (!WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(static_cast<USHORT>(id), FALSE), MPFROMP(&item)))
            continue;
        if (item.afStyle & MIS_SEPARATOR) {
            gtk_menu_shell_append(GTK_MENU_SHELL(shell), gtk_separator_menu_item_new());
            continue;
        }
        std::string title(TEXT_BUFFER, '\0');
        WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(item.id, TEXT_BUFFER), MPFROMP(title.data()));
        title.resize(title.find('\0'));
        const host::MenuItemRow* ownRow = host::FindMenuCommand(own, item.id);
        const bool check = ownRow != nullptr && hooks.isCheckItem != nullptr && hooks.isCheckItem(item.id);
        GtkWidget* entry = check ? gtk_check_menu_item_new_with_mnemonic(Mnemonic(title).c_str())
                                 : gtk_menu_item_new_with_mnemonic(Mnemonic(title).c_str());
        if (item.afStyle & MIS_SUBMENU) {
            GtkWidget* submenu = gtk_menu_new();
            gtk_menu_set_accel_group(GTK_MENU(submenu), accelerators);
            MirrorMenu(frame, item.hwndSubMenu, submenu, own, accelerators, hooks);
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), submenu);
        } else {
            g_signal_connect_data(entry, "activate", G_CALLBACK(OnActivate), new Choice{frame, item.id},
                                  ForgetChoice, GConnectFlags{});
            AddAccelerator(entry, ownRow, accelerators);
            if (ownRow != nullptr && hooks.made) hooks.made(item.id, entry);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(shell), entry);
    }
    return shell;
}

}  // namespace

GtkWidget* MirrorMenuBar(HWND frame, host::MenuTable ownMenus, GtkAccelGroup* accelerators,
                         const OwnItemHooks& hooks) {
    GtkWidget* bar = gtk_menu_bar_new();
    const HWND platformBar = WinWindowFromID(frame, FID_MENU);
    if (platformBar != NULLHANDLE) MirrorMenu(frame, platformBar, bar, ownMenus, accelerators, hooks);
    return bar;
}

}  // namespace editor
