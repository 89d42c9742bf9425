#ifndef SCREEN_ARCADE_PATCH_H
#define SCREEN_ARCADE_PATCH_H

// Installs a signed patch package from a player's memory card. A worker
// ("Patch thread") finds "Halcyra *.zyn" (else "ZYN 2 *.zyn") on Player 1's
// card, then Player 2's, copies it into memory, checks its RSA signature
// against "Data/Patch-Halcyra.rsa" and "Data/Patch.rsa", checks its
// "patch.xml" against this game and the installed revision, unpacks it into
// a staging folder and swaps that in as "Data/patch/"; success restarts the
// program so the engine mounts the new data.
//
// The swap keeps a working patch at every moment: the installed one stays
// whole until the new one is complete, and a swap cut short is repaired at
// the next start.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/BitmapText.h"
#include "core/PlayerNumber.h"
#include "core/RageThreads.h"
#include <atomic>
#include <memory>

class RageFileBasic;
class RageFileDriver;
class RageFileDriverMem;

class ScreenArcadePatch: public ScreenWithMenuElements
{
public:
	explicit ScreenArcadePatch( const CStdString &sName );
	~ScreenArcadePatch() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenWithMenuElements::MenuStart;
	using ScreenWithMenuElements::MenuBack;

	enum PatchState { PATCH_IDLE, PATCH_WORKING, PATCH_FINISHED, PATCH_ERROR };
	PatchState GetState() const { return (PatchState) m_State.load(); }
	// The worker ran to its end (it runs once per screen).
	bool IsWorkerDone() const { return m_bWorkerDone.load(); }
	CStdString GetStatusText();
	CStdString GetProgressText();

	// The installed patch's revision: 1 without a readable
	// "Data/patch/patch.xml" holding "Revision".
	static int GetRevision();

	// The checks and the unpacking, on their own (tools and tests use them
	// without a screen). Each sets the status (or progress) text of the
	// failure.
	struct PatchInfo
	{
		CStdString sGame, sMessage;
		int iRevision = 0;
	};
	class Worker
	{
	public:
		virtual ~Worker() {}
		virtual void SetStatus( const CStdString &s ) = 0;
		virtual void SetProgress( const CStdString &s ) = 0;
	};
	static bool VerifyPatch( RageFileBasic &file, const std::vector<CStdString> &asKeyPaths, Worker &w );
	static bool ReadPatchXml( RageFileDriver &zip, PatchInfo &info, Worker &w );
	// The games a patch may be for; the reason when it may not install.
	static bool CheckPatchInfo( const PatchInfo &info, CStdString &sReason );
	// The machine's whole check of a patch file: the signature, then
	// "patch.xml" and what it names; info is filled on success.
	static bool CheckPatch( RageFileBasic &file, const std::vector<CStdString> &asKeyPaths, PatchInfo &info, Worker &w );
	// Unpacks the archive into the staging folder and swaps it in as the
	// installed patch; on failure the installed patch is as it was.
	static bool InstallPatch( RageFileBasic &archive, Worker &w );
	static CStdString CopyProgressText( uint64_t iCopied, uint64_t iTotal );

	static const char *const PATCH_DIR, *const STAGING_DIR, *const PREVIOUS_DIR;

private:
	class ScreenWorker;
	static int PatchThreadMain( void *p );
	void PatchThread();
	bool CheckForPatch( PlayerNumber pn );
	void Fail( const CStdString &sStatus );
	void SetState( PatchState s );
	void SetStatus( const CStdString &s );
	void SetProgress( const CStdString &s );
	void SetHelpLine( const CStdString &s );

	std::atomic<int> m_State{ PATCH_IDLE };
	std::atomic<bool> m_bWorkerDone{ false };
	std::atomic<int> m_iStateChanges{ 0 };
	int m_iLastStateShown = PATCH_ERROR, m_iLastChangeShown = 0;

	// Written by the worker, copied into the actors on the main thread.
	RageMutex m_TextLock;
	CStdString m_sStatus, m_sProgress, m_sFoundName;
	bool m_bFoundNameChanged = false;

	// The worker's own.
	std::vector<CStdString> m_asPatches;
	CStdString m_sCardDir;
	PlayerNumber m_Player = PLAYER_1;
	std::unique_ptr<RageFileDriverMem> m_pMemDriver;
	std::unique_ptr<RageFileBasic> m_pTempFile;

	RageThread m_Thread;
	bool m_bThreadStarted = false;

	BitmapText m_textState, m_textList;
};

#endif
