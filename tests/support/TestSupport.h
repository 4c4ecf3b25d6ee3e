#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

// Gives a test its own temporary folder, settings and locale, so it never touches real data.
namespace TestSupport {

// Call first in initTestCase(): makes a temporary folder the current one, points the settings
// and data folders into it, pins the ro_RO locale. Returns the folder.
QString isolate();

// The folder made by isolate().
QString tempDir();

// The build's program folder (build/bin), where the template database and lst/, BMP/ live.
QString binDir();

// The source tree's root.
QString sourceDir();

}
