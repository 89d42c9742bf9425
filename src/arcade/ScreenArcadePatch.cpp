/*
 * Finds a patch package on a memory card, checks it and installs it, with the slow work on a
 * thread of its own. The first Update outside a transition starts PatchThread, which runs
 * CheckForPatch, the copy into memory, CheckPatch and InstallPatch in that order and stops at the
 * first failure. The thread never touches the actors: it leaves texts under m_TextLock and its
 * state in atomics, and Update carries both to the screen. The state also decides whether
 * MenuStart is ignored, leaves for the next screen or restarts the program.
 */
#include "core/global.h"
#include "arcade/ScreenArcadePatch.h"
#include "actors/ActorUtil.h"
#include "arch/ArchHooks/ArchHooks.h"
#include "config/XmlFile.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "crypto/CryptManager.h"
#include "engine/ScreenManager.h"
#include "files/RageFile.h"
#include "files/RageFileDriverMem.h"
#include "files/RageFileDriverSlice.h"
#include "files/RageFileDriverTimeout.h"
#include "files/RageFileDriverZip.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "input/MemoryCardManager.h"
#include "themes/ThemeManager.h"
#include <cerrno>
#include <cstring>

REGISTER_SCREEN_CLASS( ScreenArcadePatch );
AutoScreenMessage( SM_Reboot );

const char *const ScreenArcadePatch::PATCH_DIR = "Data/patch/";
const char *const ScreenArcadePatch::STAGING_DIR = "Data/new-patch-unchecked/";
const char *const ScreenArcadePatch::PREVIOUS_DIR = "Data/patch-previous/";

namespace
{
const char *const TEMP_FILE = "/tmp-patch.zyn";
// In order of preference: CheckForPatch tries the second pattern on a card only when the first
// matched nothing there.
const char *const PATCH_PATTERNS[] = { "Halcyra *.zyn", "ZYN 2 *.zyn" };
const char *const KEY_PATHS[] = { "Data/Patch-Halcyra.rsa", "Data/Patch.rsa" };
// In bytes. The signature is the tail of the package and covers everything before it.
const int SIGNATURE_SIZE = 128;

CStdString NoSlash( const CStdString &sDir )
{
	// Cuts the last character without looking at it, so the argument must end in a slash:
	// "Data/patch/" becomes "Data/patch", the form the renames and folder tests use.
	return sDir.substr( 0, sDir.size() - 1 );
}

// Whether an archive entry's name stays inside the folder it is unpacked
// into: no empty, "." or ".." part, no backslash (a separator elsewhere).
bool StaysInside( const CStdString &sName )
{
	if( sName.empty() || sName.find( '\\' ) != CStdString::npos )
		return false;
	std::vector<CStdString> asParts;
	// Judged part by part, so "a/../b" is refused for its middle part while "a/b..c" passes.
	split( sName, "/", asParts, false );
	for( const CStdString &s: asParts )
		if( s.empty() || s == "." || s == ".." )
			return false;
	return true;
}
}

// The screen's texts as the worker's checks set them.
class ScreenArcadePatch::ScreenWorker: public ScreenArcadePatch::Worker
{
public:
	explicit ScreenWorker( ScreenArcadePatch &s ): m_Screen( s ) {}
	void SetStatus( const CStdString &s ) override { m_Screen.SetStatus( s ); }
	void SetProgress( const CStdString &s ) override { m_Screen.SetProgress( s ); }

private:
	ScreenArcadePatch &m_Screen;
};

ScreenArcadePatch::ScreenArcadePatch( const CStdString &sName ): ScreenWithMenuElements( sName ), m_TextLock( "ScreenArcadePatch" )
{
	LOG->Trace( "ScreenArcadePatch::ScreenArcadePatch()" );
	// Slow cards must not time out during the copy.
	RageFileDriverTimeout::SetTimeout( 3600 );
}

ScreenArcadePatch::~ScreenArcadePatch()
{
	LOG->Trace( "ScreenArcadePatch::~ScreenArcadePatch()" );
	// The worker uses this object's members until it returns, so nothing may be freed before this
	// wait. After it, the open file goes before the driver that made it.
	if( m_bThreadStarted )
		m_Thread.Wait();
	RageFileDriverTimeout::SetTimeout( -1 );
	m_pTempFile.reset();
	if( m_pMemDriver )
		m_pMemDriver->Remove( TEMP_FILE );
	m_pMemDriver.reset();
}

void ScreenArcadePatch::Init()
{
	ScreenWithMenuElements::Init();
	m_State = PATCH_IDLE;
	// Differs from the idle state set above, so the first Update takes it for a change and sets
	// the help line.
	m_iLastStateShown = PATCH_ERROR;

	const struct { BitmapText *p; const char *szName; } aTexts[] = { { &m_textState, "State" }, { &m_textList, "List" } };
	for( const auto &t: aTexts )
	{
		t.p->LoadFromFont( THEME->GetPathF( "ScreenArcadePatch text" ) );
		t.p->SetName( t.szName );
		ActorUtil::SetXYFromMetrics( t.p, m_sName );
		ActorUtil::RunOnCommand( *t.p, m_sName, this );
	}
	SetStatus( "Please wait..." );
	SetHelpLine( THEME->GetMetric( m_sName, "HelpTextWaiting" ) );
	AddChild( &m_textState );
	AddChild( &m_textList );
	SortByDrawOrder();
	m_Thread.SetName( "Patch thread" );
}

void ScreenArcadePatch::SetStatus( const CStdString &s )
{
	LockMut( m_TextLock );
	m_sStatus = s;
}

void ScreenArcadePatch::SetProgress( const CStdString &s )
{
	LockMut( m_TextLock );
	m_sProgress = s;
}

CStdString ScreenArcadePatch::GetStatusText()
{
	LockMut( m_TextLock );
	return m_sStatus;
}

CStdString ScreenArcadePatch::GetProgressText()
{
	LockMut( m_TextLock );
	return m_sProgress;
}

void ScreenArcadePatch::Update( float fDeltaTime )
{
	// The flag is never cleared, so the cards are searched once per screen; looking again takes a
	// new screen.
	if( !m_bThreadStarted && !IsTransitioning() )
	{
		m_bThreadStarted = true;
		m_Thread.Create( PatchThreadMain, this );
	}
	Screen::Update( fDeltaTime );

	CStdString sStatus, sProgress, sFound;
	bool bFound;
	{
		// The texts are copied out in one short lock and the actors set after it. The flag is
		// cleared under the same lock, so a name the worker stores later raises it again and is
		// not lost.
		LockMut( m_TextLock );
		sStatus = m_sStatus;
		sProgress = m_sProgress;
		sFound = m_sFoundName;
		bFound = m_bFoundNameChanged;
		m_bFoundNameChanged = false;
	}
	m_textState.SetText( sStatus );
	m_textList.SetText( sProgress );
	if( bFound )
		SetHelpLine( sFound );

	// By the changes, not the value: a worker that went from idle through
	// working back to idle between two frames still gets the idle texts.
	const int iSerial = m_iStateChanges.load();
	// Read after the change count, while SetState writes the state before the count. A change
	// falling between the two reads can thus only pair a new state with an old count, and the next
	// frame shows it again; the other order could remember a new count with an old state and miss
	// the change.
	const int iState = m_State.load();
	if( iState == m_iLastStateShown && iSerial == m_iLastChangeShown )
		return;
	m_iLastStateShown = iState;
	m_iLastChangeShown = iSerial;
	const char *szHelp = "HelpTextWaiting";
	switch( iState )
	{
	case PATCH_IDLE:
		// Only the idle state brings its own texts; in the others the worker's stand. The actors
		// were already set above, so these appear with the next frame.
		SetStatus( "Please insert a USB card containing an update." );
		SetProgress( THEME->GetMetric( "ScreenArcadePatch", "IntroText" ) );
		break;
	case PATCH_WORKING: break;
	case PATCH_FINISHED: szHelp = "HelpTextFinished"; break;
	case PATCH_ERROR: szHelp = "HelpTextError"; break;
	}
	SetHelpLine( THEME->GetMetric( m_sName, szHelp ) );
}

void ScreenArcadePatch::SetHelpLine( const CStdString &s )
{
	if( GetHelpDisplay() )
		GetHelpDisplay()->SetTips( { s }, { s } );
}

void ScreenArcadePatch::MenuStart( PlayerNumber pn )
{
	// While the worker is busy the screen cannot be left. Afterwards a finished patch leads to the
	// restart, and idle or error to the next screen.
	if( m_State.load() == PATCH_WORKING || IsTransitioning() )
		return;
	PlayCommand( "Off" );
	StartTransitioning( m_State.load() == PATCH_FINISHED ? SM_Reboot : SM_ToNextScreen );
}

void ScreenArcadePatch::MenuBack( PlayerNumber pn )
{
	MenuStart( pn );
}

void ScreenArcadePatch::HandleScreenMessage( ScreenMessage sm )
{
	if( sm == SM_ToNextScreen )
		SCREENMAN->SetNewScreen( THEME->GetMetric( m_sName, "NextScreen" ) );
	else if( sm == SM_Reboot )
	{
		// Both cards are released before the restart, whichever of them held the patch.
		if( MEMCARDMAN )
		{
			MEMCARDMAN->UnmountCard( PLAYER_1 );
			MEMCARDMAN->UnmountCard( PLAYER_2 );
		}
		HOOKS->RestartProgram();
	}
}

int ScreenArcadePatch::GetRevision()
{
	const CStdString sPath = CStdString( PATCH_DIR ) + "patch.xml";
	if( !IsAFile( sPath ) )
	{
		LOG->Warn( "GetRevision(): There is no patch file (patch.xml)" );
		// CheckPatchInfo takes 1 to mean that there is no installed revision to compare with, so
		// each fallback here lets a patch of any revision install.
		return 1;
	}
	XmlNode xml;
	if( !xml.LoadFromFile( sPath ) )
	{
		LOG->Warn( "GetRevision(): Could not load from patch.xml" );
		return 1;
	}
	int iRevision;
	if( !xml.GetChildValue( "Revision", iRevision ) )
	{
		LOG->Warn( "GetRevision(): Revision node missing! (patch.xml)" );
		return 1;
	}
	return iRevision;
}

// Multiplies before dividing: 1 of 3 bytes gives 100 / 3 = 33, where dividing first would give 0.
// An empty file counts as 100 percent.
CStdString ScreenArcadePatch::CopyProgressText( uint64_t iCopied, uint64_t iTotal )
{
	// Whole percent; a file under 100 bytes is no division by zero.
	const uint64_t iPercent = iTotal ? iCopied * 100 / iTotal : 100;
	return ssprintf( "Copying patch (%.0f%%)\n\nPlease do not remove the USB Card.", (double) iPercent );
}

bool ScreenArcadePatch::CheckForPatch( PlayerNumber pn )
{
	// Once one card has given a match, a call for the other player returns here, so m_sCardDir,
	// m_asPatches and m_Player keep describing the same card.
	if( !m_asPatches.empty() || MEMCARDMAN == nullptr || MEMCARDMAN->GetCardState( pn ) != MEMORY_CARD_STATE_READY )
		return false;
	SetStatus( ssprintf( "Checking Player %d's card for a patch...", pn + 1 ) );
	m_sCardDir = MemoryCardManager::MountPoint( pn );
	// Patterns and file names are appended directly, so the folder has to end in a slash.
	if( m_sCardDir.empty() || m_sCardDir.back() != '/' )
		m_sCardDir += '/';
	if( !MEMCARDMAN->MountCard( pn, 60 ) )
	{
		SetStatus( ssprintf( "Error mounting Player %d's card!", pn + 1 ) );
		return false;
	}
	for( const char *szPattern: PATCH_PATTERNS )
	{
		if( !m_asPatches.empty() )
			break;
		LOG->Trace( "Finding matches for %s%s", m_sCardDir.c_str(), szPattern );
		GetDirListing( m_sCardDir + szPattern, m_asPatches, false, false );
	}
	// Released before the result is looked at, so both returns below leave the card unmounted.
	// PatchThread mounts it again for the copy.
	MEMCARDMAN->UnmountCard( pn );
	if( m_asPatches.empty() )
		return false;
	LOG->Trace( "%i match%s found: %s", (int) m_asPatches.size(), m_asPatches.size() == 1 ? "" : "es", JoinStrings( ", ", m_asPatches ).c_str() );
	m_Player = pn;
	return true;
}

void ScreenArcadePatch::SetState( PatchState s )
{
	// State first, then the count: Update relies on this order. The count grows even when the
	// state is set to the value it already had.
	m_State = s;
	++m_iStateChanges;
}

void ScreenArcadePatch::Fail( const CStdString &sStatus )
{
	// The text goes first, so whoever sees PATCH_ERROR can already read the reason. This does not
	// end the worker; the caller has to return.
	SetStatus( sStatus );
	SetState( PATCH_ERROR );
}

int ScreenArcadePatch::PatchThreadMain( void *p )
{
	ScreenArcadePatch *pThis = (ScreenArcadePatch *) p;
	pThis->PatchThread();
	// Set on every way out of PatchThread, failures included; the result itself is in m_State.
	pThis->m_bWorkerDone = true;
	return 0;
}

// Splits the file into data and signature by size alone: of 1000 bytes, 0 to 871 are the data and
// 872 to 999 the signature. A file under 128 bytes skips the read, leaves the signature empty and
// is reported as cut short.
bool ScreenArcadePatch::VerifyPatch( RageFileBasic &file, const std::vector<CStdString> &asKeyPaths, Worker &w )
{
	const int iSize = file.GetFileSize();
	CStdString sSignature;
	if( iSize >= SIGNATURE_SIZE )
	{
		RageFileDriverSlice sig( &file, iSize - SIGNATURE_SIZE, SIGNATURE_SIZE );
		if( sig.Read( sSignature, SIGNATURE_SIZE ) < 0 )
			sSignature.clear();
	}
	if( (int) sSignature.size() < SIGNATURE_SIZE )
	{
		w.SetStatus( "Patch signature verification failed:\nunexpected end of file." );
		return false;
	}

	RageFileDriverSlice data( &file, 0, iSize - SIGNATURE_SIZE );
	CStdString sError = "no signature keys available";
	bool bOK = false;
	// The keys are tried in turn until one fits. A missing key file is passed over and a mismatch
	// leads on to the next key, but another kind of error ends the search. If no key file exists
	// at all, sError still holds its initial text for the status.
	for( const CStdString &sKeyPath: asKeyPaths )
	{
		if( !IsAFile( sKeyPath ) )
		{
			LOG->Warn( "RSA key \"%s\" missing.", sKeyPath.c_str() );
			continue;
		}
		CStdString sKey;
		GetFileContents( sKeyPath, sKey );
		LOG->Trace( "Attempting to verify with %s.", sKeyPath.c_str() );
		// An earlier attempt has read the data, so each key has to start from the beginning again.
		data.Seek( 0 );
		if( CryptManager::Verify( data, sSignature, sKey, sError ) )
		{
			bOK = true;
			break;
		}
		if( sError.CompareNoCase( "Signature mismatch" ) != 0 )
			break;
	}
	const CStdString sStatus = bOK ? CStdString( "Patch signature verified." ) :
		ssprintf( "Patch signature verification failed:\n%s\n\nThe patch file may be corrupt.", sError.c_str() );
	w.SetStatus( sStatus );
	LOG->Trace( "%s", sStatus.c_str() );
	return bOK;
}

bool ScreenArcadePatch::ReadPatchXml( RageFileDriver &zip, PatchInfo &info, Worker &w )
{
	int iError = 0;
	std::unique_ptr<RageFileBasic> pFile( zip.Open( "/patch.xml", RageFile::READ, iError ) );
	if( !pFile )
	{
		w.SetStatus( "Patch information check failed: could not open patch.xml." );
		return false;
	}
	CStdString sXml;
	pFile->Read( sXml, -1 );
	XmlNode xml;
	xml.LoadFromString( sXml ); // a broken file simply lacks the children
	// The values are stored one after another and the test stops at the first one missing, so
	// after a failure info may be partly filled and must not be used.
	if( !xml.GetChildValue( "Game", info.sGame ) || !xml.GetChildValue( "Revision", info.iRevision ) ||
		!xml.GetChildValue( "Message", info.sMessage ) )
	{
		w.SetStatus( "Patch information check failed: patch.xml is corrupt." );
		return false;
	}
	return true;
}

bool ScreenArcadePatch::CheckPatchInfo( const PatchInfo &info, CStdString &sReason )
{
	if( info.sGame != "Halcyra" && info.sGame != "Orbital Sway 2" )
	{
		sReason = ssprintf( "revision is for another game\n(\"%s\")", info.sGame.c_str() );
		return false;
	}
	// A lower revision installs too: the operator's way back.
	const int iMachine = GetRevision();
	// With revision 5 installed, a patch of revision 5 is refused while 4 and 6 go on. With 1, the
	// value for no readable patch, even revision 1 goes on.
	if( iMachine != 1 && info.iRevision == iMachine )
	{
		sReason = ssprintf( "patch revision (%d) matches the machine revision.", info.iRevision );
		return false;
	}
	return true;
}

bool ScreenArcadePatch::CheckPatch( RageFileBasic &file, const std::vector<CStdString> &asKeyPaths, PatchInfo &info, Worker &w )
{
	// The signature comes first, so the archive is parsed only after its bytes have been verified.
	// The check moves the read position, hence the rewind below.
	if( !VerifyPatch( file, asKeyPaths, w ) )
		return false;
	file.Seek( 0 );
	RageFileDriverZip zip;
	if( !zip.Load( &file ) )
	{
		w.SetStatus( "Patch information check failed: could not open patch.xml." );
		return false;
	}
	if( !ReadPatchXml( zip, info, w ) )
		return false;
	CStdString sReason;
	if( !CheckPatchInfo( info, sReason ) )
	{
		w.SetStatus( "Cannot proceed: " + sReason );
		return false;
	}
	return true;
}

bool ScreenArcadePatch::InstallPatch( RageFileBasic &archive, Worker &w )
{
	// Only the staging folder is emptied: the installed patch stays whole
	// until the new one is complete.
	DeleteRecursive( STAGING_DIR );
	FILEMAN->CreateDir( STAGING_DIR );
	// Returns false so that a failing step can clean up and leave in one statement. It removes
	// only the staging folder.
	const auto Abandon = [&] {
		DeleteRecursive( STAGING_DIR );
		FILEMAN->FlushDirCache( "Data/" );
		return false;
	};

	archive.Seek( 0 );
	RageFileDriverZip zip;
	if( !zip.Load( &archive ) )
	{
		w.SetProgress( "Failed to re-open ZIP file!" );
		return Abandon();
	}

	// Walks the archive with a stack of folders instead of recursion. Each round takes one folder,
	// adds its files to asEntries and pushes its subfolders. The prefix makes the names full
	// paths: a folder "/a" lists its file "b" as "/a/b", and the root keeps its single slash.
	std::vector<CStdString> asEntries, asDirs( 1, "/" );
	while( !asDirs.empty() )
	{
		const CStdString sDir = asDirs.back();
		asDirs.pop_back();
		const CStdString sPrefix = sDir == "/" ? sDir : sDir + "/";
		zip.GetDirListing( sDir, "*", asEntries, false, sPrefix );
		zip.GetDirListing( sDir, "*", asDirs, true, sPrefix );
	}

	w.SetProgress( "Extracting files..." );
	for( const CStdString &sEntry: asEntries )
	{
		CStdString sName = sEntry;
		// The name must be relative: it is appended to the staging folder, and StaysInside would
		// refuse the empty part before a leading slash.
		while( !sName.empty() && sName[0] == '/' )
			sName.erase( 0, 1 );
		if( zip.GetFileType( "/" + sName ) != TYPE_FILE )
			continue;
		LOG->Trace( "ScreenArcadePatch: copying file \"%s\"", sName.c_str() );
		w.SetProgress( "Extracting files...\n" + sName );
		const auto CouldNotCopy = [&]( const CStdString &sWhy ) {
			w.SetProgress( ssprintf( "Could not copy \"%s\":\n%s", sName.c_str(), sWhy.c_str() ) );
			return Abandon();
		};
		// Every file lands inside the staging folder, whatever the archive says.
		if( !StaysInside( sName ) )
			return CouldNotCopy( "the name leaves the patch folder" );
		int iError = 0;
		std::unique_ptr<RageFileBasic> pIn( zip.Open( "/" + sName, RageFile::READ, iError ) );
		if( !pIn )
			return CouldNotCopy( strerror( iError ) );
		RageFile out;
		if( !out.Open( STAGING_DIR + sName, RageFile::WRITE | RageFile::SLOW_FLUSH ) )
			return CouldNotCopy( out.GetError() );
		CStdString sError;
		if( !FileCopy( *pIn, out, sError ) )
			return CouldNotCopy( sError );
		// Buffered data may reach the disk only on closing, so the error is checked once more
		// afterwards; otherwise a full disk could pass for a complete file.
		out.Close();
		if( !out.GetError().empty() )
			return CouldNotCopy( out.GetError() );
	}

	w.SetStatus( "Finalizing patch data..." );
	w.SetProgress( "" );
	// The swap: the old patch steps aside, the new one takes its name, the old
	// one goes. A crash between the two renames leaves only the old patch
	// aside, and the next start moves it back.
	FILEMAN->FlushDirCache( "Data/" );
	// An old folder left by an earlier swap is dealt with first, as the swap below needs its name.
	// Beside an installed patch it is a leftover and is deleted; without one it is the last whole
	// patch and takes its place again.
	if( IsADirectory( NoSlash( PREVIOUS_DIR ) ) )
	{
		if( IsADirectory( NoSlash( PATCH_DIR ) ) )
			DeleteRecursive( PREVIOUS_DIR );
		else
			FILEMAN->Move( NoSlash( PREVIOUS_DIR ), NoSlash( PATCH_DIR ) );
	}
	const bool bHadPatch = IsADirectory( NoSlash( PATCH_DIR ) );
	// On a first install there is nothing to move aside, and the test passes without a rename.
	bool bOK = !bHadPatch || FILEMAN->Move( NoSlash( PATCH_DIR ), NoSlash( PREVIOUS_DIR ) );
	if( bOK && !FILEMAN->Move( NoSlash( STAGING_DIR ), NoSlash( PATCH_DIR ) ) )
	{
		bOK = false;
		// The new folder could not take the name, so the old patch gets it back.
		if( bHadPatch )
			FILEMAN->Move( NoSlash( PREVIOUS_DIR ), NoSlash( PATCH_DIR ) );
	}
	FILEMAN->FlushDirCache( "Data/" );
	if( !bOK )
	{
		w.SetStatus( "Failed to finalize patch data!\nCheck your system permissions" );
		// The unpacked files are still under the staging name here and are removed with it.
		return Abandon();
	}
	// The old patch is deleted only now that the new one has its name.
	if( bHadPatch )
		DeleteRecursive( PREVIOUS_DIR );
	FILEMAN->FlushDirCache( "Data/" );
	return true;
}

// The worker's whole run. Each way out leaves the state idle, finished or failed, because
// MenuStart stays blocked as long as it is PATCH_WORKING.
void ScreenArcadePatch::PatchThread()
{
	ScreenWorker w( *this );
	SetState( PATCH_WORKING );
	CheckForPatch( PLAYER_1 );
	CheckForPatch( PLAYER_2 );
	if( m_asPatches.empty() )
	{
		SetState( PATCH_IDLE );
		return;
	}
	{
		LockMut( m_TextLock );
		// Several files may match, but only the first one listed is named, copied and installed.
		m_sFoundName = m_asPatches[0];
		m_bFoundNameChanged = true;
	}
	SetProgress( "" );
	const CStdString sPatchPath = m_sCardDir + m_asPatches[0];

	m_pMemDriver.reset( new RageFileDriverMem );
	int iError = 0;
	m_pTempFile.reset( m_pMemDriver->Open( TEMP_FILE, 2, iError ) );
	if( !m_pTempFile )
		Fail( ssprintf( "Failed to open temporary file:\n%s", strerror( iError ) ) );

	MEMCARDMAN->MountCard( m_Player, 3600 );
	RageFile patch;
	if( !patch.Open( sPatchPath ) )
		Fail( ssprintf( "Failed to open patch file (%s):\n%s", sPatchPath.c_str(), patch.GetError().c_str() ) );
	// Fail only records the failure, so a failed open of either file ends here, where the card
	// just mounted is released.
	if( m_State.load() == PATCH_ERROR )
	{
		MEMCARDMAN->UnmountCard( m_Player );
		return;
	}

	CStdString sError;
	const bool bCopied = FileCopy( patch, *m_pTempFile, sError,
		[this]( unsigned long iCopied, unsigned long iTotal ) { SetProgress( CopyProgressText( iCopied, iTotal ) ); } );
	patch.Close();
	// Everything after this works on the copy in memory, so the card is no longer needed, and the
	// bytes that are checked are the same ones that are unpacked.
	MEMCARDMAN->UnmountCard( m_Player );
	if( !bCopied )
	{
		Fail( "Patch copying failed:\n" + sError );
		return;
	}
	SetStatus( "Patch copied! Checking..." );
	SetProgress( "" );

	// Opened anew under the same name, because the handle so far was for writing the copy and the
	// checks have to read it.
	m_pTempFile.reset( m_pMemDriver->Open( TEMP_FILE, 1, iError ) );
	if( !m_pTempFile )
	{
		Fail( ssprintf( "Failed to open temporary file:\n%s", strerror( iError ) ) );
		return;
	}
	PatchInfo info;
	if( !CheckPatch( *m_pTempFile, std::vector<CStdString>( std::begin( KEY_PATHS ), std::end( KEY_PATHS ) ), info, w ) )
	{
		// CheckPatch has already put the reason in the status, so only the progress text is
		// cleared.
		SetProgress( "" );
		SetState( PATCH_ERROR );
		return;
	}

	if( !InstallPatch( *m_pTempFile, w ) )
	{
		SetState( PATCH_ERROR );
		return;
	}
	SetStatus( info.sMessage );
	SetState( PATCH_FINISHED );
}
