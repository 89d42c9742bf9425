#ifndef FAKE_CLIPBOARD_H
#define FAKE_CLIPBOARD_H

// Platform hooks whose clipboard holds what the test puts there, installed
// as HOOKS for the test's life.

#include "core/global.h"
#include "arch/ArchHooks/ArchHooks.h"
#include <cstdlib>

struct ScopedFakeClipboard: ArchHooks
{
	ArchHooks *m_pOld = HOOKS;
	CStdString m_sText;

	ScopedFakeClipboard() { HOOKS = this; }
	~ScopedFakeClipboard() override { HOOKS = m_pOld; }
	CStdString GetClipboard() override { return m_sText; }
	NORETURN void RestartProgram() override { abort(); }
};

#endif
