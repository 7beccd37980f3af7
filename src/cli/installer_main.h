#pragma once
namespace tessaret {
// The terminal installer: start-up, then Apply (or --unapply).
int InstallerMain(int argc, char** argv);
}
