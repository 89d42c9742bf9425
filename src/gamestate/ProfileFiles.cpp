/*
 * Reads a profile from a directory and writes it back: name, weight and extra options as two small
 * ini files, the play record as Stats.xml, optionally covered by two chained signatures. A load
 * resets the object, takes in the ini files, checks the signatures if asked, tries to finish an
 * interrupted signed save when that check fails, and then parses Stats.xml. A save passes through
 * the helpers at the top, which write, sign and rename, and then adds the web page files. The
 * LoadResult separates a profile that is absent from one that is present but unreadable, and
 * callers choose their next step by it.
 */
#include "core/global.h"
#include "gamestate/Profile.h"
#include "gamestate/ProfileManager.h"
#include "gamestate/ProfileValues.h"
#include "config/IniFile.h"
#include "config/PrefsManager.h"
#include "config/XmlFile.h"
#include "config/XmlWriter.h"
#include "core/RageLog.h"
#include "core/RageTimer.h"
#include "core/RageUnicode.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "crypto/CryptManager.h"
#include "files/RageFile.h"
#include "files/RageFileHelpers.h"
#include "files/RageFileManager.h"
#include "songs/CatalogXml.h"
#include "themes/ThemeManager.h"
#include <algorithm>
#include <set>

// Every file of a profile is written beside its place as NAME".new", synced,
// and only then renamed into place, so a crash or a pulled card leaves
// either the old file or the new one, never a mix. A signed trio is renamed
// signatures first: until Stats.xml itself is in place the old Stats.xml
// fails its check, and the load then finds the complete ".new" set.

namespace
{
// These names are appended straight to a directory, which must therefore bring its own trailing
// slash: "Data/MachineProfile/" gives "Data/MachineProfile/Stats.xml".
const char *const STATS_XML = "Stats.xml";
const char *const STATS_SIG = "Stats.xml.sig";
const char *const DONT_SHARE_SIG = "DontShare.sig";
const char *const EDITABLE_INI = "Editable.ini";
const char *const EXTRA_INI = "Extra.ini";
// Applies to Editable.ini and Extra.ini alike: a file of exactly 2048 bytes still loads, one of
// 2049 is refused.
const int MAX_EDITABLE_INI_SIZE_BYTES = 2 * 1024;
const unsigned MAX_DISPLAY_NAME_LENGTH = 12;

bool WriteNewFile( const CStdString &sPath, const CStdString &sContents )
{
	CStdString sError;
	bool bOpenFailed;
	if( WriteFileSynced( sPath, sContents, sError, &bOpenFailed ) )
		return true;
	// Both formats take the path and then the error text, so one argument list serves either case.
	LOG->Warn( bOpenFailed ? "Couldn't open %s for writing: %s" : "Couldn't write %s: %s", sPath.c_str(), sError.c_str() );
	return false;
}

// A rename into place, announced to the save's step plug-in first.
bool MoveIntoPlace( const CStdString &sFrom, const CStdString &sTo )
{
	FileWriteStep( "move", sTo );
	return FILEMAN->Move( sFrom, sTo );
}

void MakeDir( const CStdString &sDir )
{
	FileWriteStep( "mkdir", sDir );
	FILEMAN->CreateDir( sDir );
}

// Writes every file as ".new", then renames them into place in the order
// given; on any failure before the renames nothing in place changes.
bool CommitFiles( const std::vector<std::pair<CStdString, CStdString>> &vFiles )
{
	for( size_t i = 0; i < vFiles.size(); ++i )
	{
		if( WriteNewFile( vFiles[i].first + ".new", vFiles[i].second ) )
			continue;
		// The ".new" files finished earlier in this call go too, so they do not linger beside
		// files of an older save.
		for( size_t j = 0; j < i; ++j )
			FILEMAN->Remove( vFiles[j].first + ".new" );
		return false;
	}
	// Reached once the whole list is written. A failed rename ends the loop, and files renamed
	// before it stay renamed, so the order of the list matters. An empty list passes both loops
	// and counts as success.
	for( const auto &f: vFiles )
		if( !MoveIntoPlace( f.first + ".new", f.first ) )
		{
			LOG->Warn( "Couldn't move %s.new into place", f.first.c_str() );
			return false;
		}
	return true;
}

// Returns false without signing when PREFSMAN is null or signing is turned off, which makes a
// signed save fail as a whole instead of leaving an unsigned one.
bool SignInto( const CStdString &sFile, const CStdString &sSigFile )
{
	FileWriteStep( "sign", sSigFile );
	return PREFSMAN && PREFSMAN->m_bSignProfileData.Get() && CryptManager::SignFileToFile( sFile, sSigFile );
}

// With signing turned off this returns false too, so callers should ask for a signature only while
// the preference is on.
bool Verify( const CStdString &sFile, const CStdString &sSig )
{
	return PREFSMAN && PREFSMAN->m_bSignProfileData.Get() && CryptManager::VerifyFileWithFile( sFile, sSig );
}

// The chain runs DontShare.sig over Stats.xml.sig over Stats.xml, and both links must hold. The
// outer link is tested first, so a bad DontShare.sig ends the check before the larger Stats.xml is
// looked at. RecoverSignedSave passes bLog as false, since a failure there is an expected answer.
bool VerifyTrio( const CStdString &sStats, const CStdString &sSig, const CStdString &sDontShare, bool bLog )
{
	if( bLog )
		LOG->Trace( "Verifying don't share signature: %s", sDontShare.c_str() );
	if( !Verify( sSig, sDontShare ) )
	{
		if( bLog )
			LOG->Warn( "The don't share check for '%s' failed.  Data will be ignored.", sSig.c_str() );
		return false;
	}
	if( bLog )
		LOG->Trace( "Done." );
	if( bLog )
		LOG->Trace( "Verifying stats.xml signature" );
	if( !Verify( sStats, sSig ) )
	{
		if( bLog )
			LOG->Warn( "The signature check for '%s' failed.  Data will be ignored.", sStats.c_str() );
		return false;
	}
	if( bLog )
		LOG->Trace( "Done." );
	return true;
}

// A signed save cut short between its renames leaves a trio that fails
// beside ".new" files; the set made of each name's ".new" where there is one
// is the save that was finishing. It is put in place only when it verifies.
bool RecoverSignedSave( const CStdString &sDir )
{
	const CStdString asNames[3] = { sDir + STATS_XML, sDir + STATS_SIG, sDir + DONT_SHARE_SIG };
	CStdString asUse[3];
	bool bAnyNew = false;
	for( int i = 0; i < 3; ++i )
	{
		const bool bNew = IsAFile( asNames[i] + ".new" );
		bAnyNew |= bNew;
		// If the save stopped after renaming both signatures, the set becomes Stats.xml.new,
		// Stats.xml.sig and DontShare.sig: two names already in place and one still waiting.
		asUse[i] = bNew ? asNames[i] + ".new" : asNames[i];
	}
	if( !bAnyNew || !VerifyTrio( asUse[0], asUse[1], asUse[2], false ) )
		return false;
	// Counting down moves DontShare.sig, then Stats.xml.sig, then Stats.xml. A second interruption
	// therefore leaves a set that the next load can complete in the same way.
	for( int i = 2; i >= 0; --i )
		if( asUse[i] != asNames[i] && !FILEMAN->Move( asUse[i], asNames[i] ) )
			return false;
	LOG->Info( "Completed the interrupted signed save in %s", sDir.c_str() );
	FILEMAN->FlushDirCache( sDir );
	return true;
}

// "1.5x", "12x", "C400" and "M1000" pass. "c400" fails on case, "C" for want of a digit, "1.x"
// because a dot needs a digit after it, and "1.2.3x" because "2.3" is longer than two characters.
bool IsSpeedMod( const CStdString &s )
{
	// "^[0-9]{1,2}(\.[0-9]{1,2})?x$", "^C[0-9]{1,4}$", "^M[0-9]{1,4}$", case
	// as written.
	auto Digits = []( const CStdString &t, size_t iBegin, size_t iEnd, size_t iMin, size_t iMax ) {
		// The order test comes first because the subtraction is unsigned and would wrap to a huge
		// length if iEnd were below iBegin.
		if( iEnd < iBegin || iEnd - iBegin < iMin || iEnd - iBegin > iMax )
			return false;
		for( size_t i = iBegin; i < iEnd; ++i )
			if( t[i] < '0' || t[i] > '9' )
				return false;
		return true;
	};
	if( s.size() >= 2 && (s[0] == 'C' || s[0] == 'M') )
		return Digits( s, 1, s.size(), 1, 4 );
	if( s.empty() || s[s.size() - 1] != 'x' )
		return false;
	const size_t iEnd = s.size() - 1;
	const size_t iDot = s.find( '.' );
	if( iDot == CStdString::npos )
		return Digits( s, 0, iEnd, 1, 2 );
	return Digits( s, 0, iDot, 1, 2 ) && Digits( s, iDot + 1, iEnd, 1, 2 );
}
}

Profile::LoadResult Profile::LoadEditableDataFromDir( const CStdString &sDir )
{
	// The list is appended to further down, so a second load into the same object would otherwise
	// keep the earlier mods.
	m_sAdditionalSpeedMods.clear();
	LOG->Trace( "Starting timer for LoadEditableDataFromDir_Editable" );
	RageTimer timer;
	const CStdString sEditable = sDir + EDITABLE_INI;
	if( FILEMAN->GetFileSizeInBytes( sEditable ) > MAX_EDITABLE_INI_SIZE_BYTES )
	{
		LOG->Warn( "The file '%s' is unreasonably large.  It won't be loaded.", sEditable.c_str() );
		return failed_tampered;
	}
	if( !IsAFile( sEditable ) )
		return failed_no_profile;

	IniFile ini;
	ini.ReadFile( sEditable );
	ini.GetValue( "Editable", "DisplayName", m_sDisplayName );
	ini.GetValue( "Editable", "LastUsedHighScoreName", m_sLastUsedHighScoreName );
	CStdString sWeight;
	int iWeight;
	// iWeight has a value only if the key exists and parses; otherwise the weight the object
	// already had stays.
	if( ini.GetValue( "Editable", "WeightPounds", sWeight ) && ProfileValues::ParseInt( sWeight, iWeight ) )
		m_iWeightPounds = iWeight;

	// The limit counts wide characters, not UTF-8 bytes: twelve accented letters fit whole
	// although they take 24 bytes.
	CStdStringW wsName = Utf8ToWString( m_sDisplayName );
	if( wsName.size() > MAX_DISPLAY_NAME_LENGTH )
		wsName = wsName.Left( MAX_DISPLAY_NAME_LENGTH );
	m_sDisplayName = WStringToUtf8( wsName );
	// Zero is left as it is, while other values are pulled into range: 5 becomes 20 and 1500
	// becomes 1000.
	if( m_iWeightPounds != 0 )
		m_iWeightPounds = clamp( m_iWeightPounds, 20, 1000 );

	const CStdString sExtra = sDir + EXTRA_INI;
	// Extra.ini is read before the preference is looked at, because the warning below depends on
	// what the file contains.
	const bool bExtraIsAFile = IsAFile( sExtra );
	const bool bExtraTooLarge = FILEMAN->GetFileSizeInBytes( sExtra ) > MAX_EDITABLE_INI_SIZE_BYTES;
	IniFile extra;
	const bool bExtraRead = bExtraIsAFile && !bExtraTooLarge && extra.ReadFile( sExtra );
	CStdString sMods;
	const bool bHasMods = bExtraRead && extra.GetValue( "Extra", "AdditionalSpeedMods", sMods );
	if( !PREFSMAN || !PREFSMAN->m_bAllowExtraPlayerOptions.Get() )
	{
		// Off is the default and every save writes the file: only extras
		// that would have applied are worth a warning.
		bool bCatalog = false;
		if( bExtraRead && ( ( bHasMods && !sMods.empty() ) || ( extra.GetValue( "Extra", "UseCatalogXML", bCatalog ) && bCatalog ) ) )
			LOG->Warn( "AllowExtraPlayerOptions turned off, skipping Extra.ini" );
		return success;
	}
	if( bExtraTooLarge )
	{
		LOG->Warn( "The file '%s' is unreasonably large.  It won't be loaded.", sExtra.c_str() );
		return success;
	}
	LOG->Trace( "Time for LoadEditableDataFromDir_Editable: %.04f", timer.GetDeltaTime() );
	if( !bExtraIsAFile )
	{
		LOG->Warn( "no Extra.ini found, skipping." );
		return success;
	}
	LOG->Trace( "Starting timer for LoadEditableDataFromDir_Extra" );
	extra.GetValue( "Extra", "UseCatalogXML", m_bUseCatalogXML );
	if( bHasMods )
	{
		std::vector<CStdString> vs;
		split( sMods, ",", vs, true );
		// The set drops duplicates and sorts what is left: "C400, 2x,2x,fast" ends up as "2x" and
		// "C400".
		std::set<CStdString> setMods;
		for( CStdString s: vs )
		{
			TrimLeft( s, "\r\n\t " );
			TrimRight( s, "\r\n\t " );
			if( IsSpeedMod( s ) )
				setMods.insert( s );
		}
		for( const CStdString &s: setMods )
		{
			LOG->Trace( "Added custom speed mod '%s'", s.c_str() );
			m_sAdditionalSpeedMods.push_back( s );
		}
	}
	LOG->Trace( "Time for LoadEditableDataFromDir_Extra: %.04f", timer.GetDeltaTime() );
	return success;
}

// The ini fields are loaded first and their result is not consulted, so a name can be present even
// when this returns a failure. Callers should go by the result, not by whether fields are filled.
Profile::LoadResult Profile::LoadAllFromDir( const CStdString &sDir, bool bRequireSignature )
{
	LOG->Trace( "Profile::LoadAllFromDir( %s )", sDir.c_str() );
	InitAll();
	RageTimer timer;
	LoadEditableDataFromDir( sDir );
	LOG->Trace( "LoadEditableDataFromDir() took %.02f seconds", timer.GetDeltaTime() );

	const CStdString sStats = sDir + STATS_XML;
	if( bRequireSignature )
	{
		// Recovery is tried only after the files in place have failed. When both fail, an existing
		// Stats.xml counts as tampered and a missing one as no profile.
		if( !VerifyTrio( sStats, sDir + STATS_SIG, sDir + DONT_SHARE_SIG, true ) && !RecoverSignedSave( sDir ) )
			return IsAFile( sStats ) ? failed_tampered : failed_no_profile;
	}
	if( !IsAFile( sStats ) )
		return failed_no_profile;

	LOG->Trace( "Loading %s", sStats.c_str() );
	XmlNode xml;
	const bool bParsed = xml.LoadFromFile( sStats );
	LOG->Trace( "xml.LoadFromFile() took %.02f seconds", timer.GetDeltaTime() );
	if( !bParsed )
		return failed_tampered;
	LOG->Trace( "Done." );
	return LoadStatsXmlFromNode( &xml );
}

// The speed mods are joined with a comma and a space; the load splits at the comma and trims the
// space.
bool Profile::SaveEditableDataToDir( const CStdString &sDir ) const
{
	IniFile ini;
	ini.SetValue( "Editable", "DisplayName", m_sDisplayName );
	ini.SetValue( "Editable", "LastUsedHighScoreName", m_sLastUsedHighScoreName );
	ini.SetValue( "Editable", "WeightPounds", m_iWeightPounds );
	IniFile extra;
	extra.SetValue( "Extra", "UseCatalogXML", m_bUseCatalogXML );
	extra.SetValue( "Extra", "AdditionalSpeedMods", JoinStrings( ", ", m_sAdditionalSpeedMods ) );
	// Two separate commits, both run before the results are combined, so trouble with one ini file
	// does not hold back the other.
	const bool bEditable = CommitFiles( { { sDir + EDITABLE_INI, ini.GetText() } } );
	const bool bExtra = CommitFiles( { { sDir + EXTRA_INI, extra.GetText() } } );
	return bEditable && bExtra;
}

bool Profile::SaveStatsXmlToDir( const CStdString &sDir, bool bSignData ) const
{
	XmlWriteOptions opts;
	opts.m_bWriteTabs = false;
	opts.m_sStylesheet = "Stats.xsl";
	XmlWriter writer( opts );
	WriteStatsXml( writer );
	const CStdString sXml = writer.Finish();

	const CStdString sStats = sDir + STATS_XML;
	bool bOK;
	if( !bSignData )
		bOK = CommitFiles( { { sStats, sXml } } );
	else
	{
		// Signed from the synced ".new" files, so the signatures cover
		// exactly the bytes that will be renamed into place.
		const CStdString sSig = sDir + STATS_SIG, sDontShare = sDir + DONT_SHARE_SIG;
		// The chain stops at the first failure. Stats.xml.sig has to be written before
		// DontShare.sig can sign it, and no rename starts until all three ".new" files exist.
		bOK = WriteNewFile( sStats + ".new", sXml ) &&
			SignInto( sStats + ".new", sSig + ".new" ) &&
			SignInto( sSig + ".new", sDontShare + ".new" ) &&
			MoveIntoPlace( sSig + ".new", sSig ) &&
			MoveIntoPlace( sDontShare + ".new", sDontShare ) &&
			MoveIntoPlace( sStats + ".new", sStats );
		if( !bOK )
		{
			// Whatever of this save is not in place goes; the old trio stays.
			FILEMAN->Remove( sStats + ".new" );
			FILEMAN->Remove( sSig + ".new" );
			FILEMAN->Remove( sDontShare + ".new" );
			LOG->Warn( "Signing the profile in %s failed; the old files are kept.", sDir.c_str() );
		}
	}
	FILEMAN->FlushDirCache( sDir );
	return bOK;
}

// Returns nothing: a missing theme element or a failed copy does not change the result of the
// save.
void Profile::SaveStatsWebPageToDir( const CStdString &sDir ) const
{
	auto CopyElement = [&]( const CStdString &sElement ) {
		const CStdString sFrom = THEME ? THEME->GetPath( EC_OTHER, "Profile", sElement, true ) : CStdString();
		CStdString sContents;
		if( sFrom.empty() || !GetFileContents( sFrom, sContents ) )
		{
			LOG->Warn( "No theme element \"Profile %s\"; not copied.", sElement.c_str() );
			return;
		}
		CommitFiles( { { sDir + sElement, sContents } } );
	};
	CopyElement( "Stats.xsl" );
	CopyElement( "Common.xsl" );
	// The machine profile gets the catalog files whatever its own m_bUseCatalogXML says.
	if( m_bUseCatalogXML || IsMachine() )
	{
		CopyElement( "Catalog.xsl" );
		CStdString sCatalog;
		// The catalog of this start, once its writer is done.
		CatalogXml::WaitForSave();
		if( GetFileContents( CatalogXml::CATALOG_XML_FILE, sCatalog ) )
			CommitFiles( { { sDir + "Catalog.xml", sCatalog } } );
	}
	else
		LOG->Trace( "Not using catalog. Skipping catalog file copying." );
}

// The result is that of Stats.xml alone. The two stamps change the object before it is written, so
// this method is not const, unlike the save methods it calls.
bool Profile::SaveAllToDir( const CStdString &sDir, bool bSignData )
{
	m_sLastPlayedMachineGuid = PROFILEMAN ? PROFILEMAN->GetMachineProfile()->m_sGuid : CStdString();
	m_LastPlayedDate = DateTime::GetNowDate();
	SaveEditableDataToDir( sDir );
	const bool bResult = SaveStatsXmlToDir( sDir, bSignData );
	SaveStatsWebPageToDir( sDir );
	MakeDir( sDir + "Edits/" );
	MakeDir( sDir + "Screenshots/" );
	return bResult;
}

// A file missing from the source is skipped without counting as an error; one that exists but
// cannot be read makes the result false, though the others are still copied.
bool Profile::BackupToDir( const CStdString &sFromDir, const CStdString &sToDir )
{
	// Signatures first and Stats.xml last, as a signed save renames them.
	const char *const aszFiles[] = { EDITABLE_INI, EXTRA_INI, STATS_SIG, DONT_SHARE_SIG, STATS_XML };
	std::vector<std::pair<CStdString, CStdString>> vFiles;
	bool bOK = true;
	for( const char *szFile: aszFiles )
	{
		if( !IsAFile( sFromDir + szFile ) )
			continue;
		CStdString sContents;
		if( !GetFileContents( sFromDir + szFile, sContents ) )
		{
			bOK = false;
			continue;
		}
		vFiles.push_back( { sToDir + szFile, sContents } );
	}
	MakeDir( sToDir );
	// CommitFiles stands on the left so that it runs even when bOK is already false.
	bOK = CommitFiles( vFiles ) && bOK;
	FILEMAN->FlushDirCache( sToDir );
	return bOK;
}

bool Profile::CreateNewProfile( const CStdString &sDir, const CStdString &sName )
{
	Profile pro;
	pro.m_sDisplayName = sName;
	const bool bResult = pro.SaveAllToDir( sDir, PREFSMAN && PREFSMAN->m_bSignProfileData.Get() );
	FILEMAN->FlushDirCache( sDir );
	return bResult;
}

// The load result is ignored, so a directory without Editable.ini yields whatever name a fresh
// Profile reports.
CStdString Profile::GetProfileDisplayNameFromDir( const CStdString &sDir )
{
	Profile pro;
	pro.LoadEditableDataFromDir( sDir );
	return pro.GetDisplayNameOrHighScoreName();
}
