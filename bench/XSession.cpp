/*
 * Drives an X display through xcb on behalf of a scripted user. The constructor opens the
 * connection and records the first screen's root window. findWindow searches the root's children
 * by WM_CLASS. click and key send XTest events, then call sync, so the server has handled them
 * before the call returns. look reads a rectangle of the root and folds its pixels into one 64-bit
 * value. Every reply is wrapped by owned so it is freed on every return. The other methods use
 * m_connection unchecked, so callers test connected() first.
 */
#include "XSession.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

/// An xcb reply, freed with `free` as xcb wants.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// Deduces the reply type, so each call site wraps a reply without naming it; a null reply gives an
// empty pointer, which callers test.
template <typename Reply>
Owned<Reply> owned(Reply *reply)
{
    return Owned<Reply>(reply, &std::free);
}

/// The text of a window's property as it is stored (WM_CLASS holds two texts, each ended by NUL).
QByteArray property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t atom)
{
    // Asks for at most 1024 four-byte units of a STRING property; a missing property or an error
    // gives an empty text.
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom, XCB_ATOM_STRING, 0, 1024), nullptr));
    if (!reply)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// Viewable means the window and all its ancestors are mapped, so hidden or withdrawn windows are
// passed over.
bool mapped(xcb_connection_t *connection, xcb_window_t window)
{
    const auto attributes =
        owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace

XSession::XSession(const QString &display)
{
    // xcb_connect returns a connection object even on failure; it must still be disconnected, and
    // m_connection stays null so connected() reports false.
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

XSession::~XSession()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

std::optional<QRect> XSession::findWindow(const QString &windowClass) const
{
    // Only the root's direct children are searched, in the order the server lists them.
    const auto tree = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int index = 0; index < xcb_query_tree_children_length(tree.get()); ++index) {
        const xcb_window_t window = children[index];
        // WM_CLASS holds the instance and class names separated by NUL, so one contains test
        // matches either name.
        const QString names = QString::fromUtf8(property(m_connection, window, XCB_ATOM_WM_CLASS));
        if (!names.contains(windowClass, Qt::CaseInsensitive) || !mapped(m_connection, window))
            continue;
        const auto geometry =
            owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
        // Geometry's x and y are relative to the parent, so the window's origin is translated into
        // root coordinates.
        const auto origin = owned(xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
        if (geometry && origin)
            return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }
    return std::nullopt;
}

void XSession::click(QPoint point) const
{
    // An absolute motion on the root places the pointer; the button events that follow carry
    // button 1 and no delay.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(point.x()),
                        int16_t(point.y()), 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void XSession::key(uint32_t keysym) const
{
    const uint8_t code = keycode(keysym);
    xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

uint64_t XSession::look(const QRect &area) const
{
    const auto image = owned(
        xcb_get_image_reply(m_connection,
                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(area.x()),
                                          int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), ~0U),
                            nullptr));
    // A failed read gives 0 instead of a fingerprint.
    if (!image)
        return 0;
    // FNV-1a over the pixels, eight bytes at a time: a changed pixel changes the value.
    const uint8_t *data = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    uint64_t hash = 14695981039346656037ULL;
    int at = 0;
    // memcpy reads eight bytes without needing alignment; the loop after it folds in the remaining
    // tail bytes one at a time.
    for (; at + 8 <= length; at += 8) {
        uint64_t word = 0;
        std::memcpy(&word, data + at, 8);
        hash = (hash ^ word) * 1099511628211ULL;
    }
    for (; at < length; ++at)
        hash = (hash ^ data[at]) * 1099511628211ULL;
    return hash;
}

uint8_t XSession::keycode(uint32_t keysym) const
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    // Asks for the mapping of every keycode the server uses; for example, min 8 and max 255 give
    // 248 codes.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const auto mapping = owned(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)), nullptr));
    if (!mapping)
        return 0;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    // The keysyms come in rows of perCode per keycode; the first entry of each row is the
    // unshifted symbol. A symbol not found gives keycode 0.
    const int perCode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        // Only the unshifted symbol: the keys typed here need no modifier.
        if (keysyms[code * perCode] == keysym)
            return uint8_t(setup->min_keycode + code);
    }
    return 0;
}

void XSession::sync() const
{
    // Replies arrive in request order, so waiting for this round-trip reply waits for every
    // earlier request.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}
