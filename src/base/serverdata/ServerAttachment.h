#pragma once

// Attaching a logged-in server to the console's server data and detaching it again: the
// server's data container with its caches, and the registrations of its three distributors
// with the connection. The main frame's attach and detach commands wrap these.

class CKezDbServer;

namespace KezServerData {

// For a connection registered under serverId (1 to 254): adds its data to the installed
// registry (the server's version, its start time from the online users and the logged-in
// user's id; the caches load), then registers the data's distributors with the connection,
// each active when its receiver set already has an active receiver. False when no registry is
// installed, the data could not be added, or a registration was refused; what was made stays
// for DetachServer to undo.
bool AttachServer(CKezDbServer& connection, unsigned short serverId);

// Unregisters the six registrations of AttachServer from the connection, then removes the
// server's data from the registry (the object stays alive for pointers handed out earlier).
// False when the server had no data.
bool DetachServer(CKezDbServer& connection, unsigned short serverId);

// Loads the user, group, keyword and type caches of an attached server unless they are
// loaded; safe on any thread while the server stays attached. True when all four are loaded.
bool LoadNameCaches(unsigned short serverId);

} // namespace KezServerData
