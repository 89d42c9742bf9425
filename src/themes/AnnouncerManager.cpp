/*
 * Lists the announcer folders, remembers the name of the current one and finds its occasion
 * folders. That name is the object's only state, and empty means none. SwitchAnnouncer is where it
 * is set, after a check against the list; it is not checked again later, so the name can outlast
 * its folder.
 */
#include "core/global.h"
#include "themes/AnnouncerManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFileHelpers.h"
#include <algorithm>

AnnouncerManager *ANNOUNCER = nullptr;

static const char ANNOUNCERS_DIR[] = "Announcers/";
static const char EMPTY_ANNOUNCER_NAME[] = "Empty";

// Occasion folders older announcers still use.
static const struct { const char *szNew, *szOld; } g_FolderAliases[] = {
	{ "ScreenSelectDifficulty comment beginner", "select difficulty comment beginner" },
	{ "ScreenSelectDifficulty comment easy", "select difficulty comment easy" },
	{ "ScreenSelectDifficulty comment medium", "select difficulty comment medium" },
	{ "ScreenSelectDifficulty comment hard", "select difficulty comment hard" },
	{ "ScreenSelectDifficulty comment oni", "select difficulty comment oni" },
	{ "ScreenSelectDifficulty comment nonstop", "select difficulty comment nonstop" },
	{ "ScreenSelectDifficulty comment endless", "select difficulty comment endless" },
	{ "ScreenSelectDifficulty intro", "select difficulty intro" },
	{ "ScreenSelectStyle intro", "select style intro" },
	{ "ScreenSelectStyle comment single", "select style comment single" },
	{ "ScreenSelectStyle comment double", "select style comment double" },
	{ "ScreenSelectStyle comment solo", "select style comment solo" },
	{ "ScreenSelectStyle comment versus", "select style comment versus" },
};

AnnouncerManager::AnnouncerManager()
{
	ANNOUNCER = this;
	if( LOG )
		LOG->Trace( "AnnouncerManager::AnnouncerManager()" );
}

AnnouncerManager::~AnnouncerManager()
{
	// Another manager may have taken over the global since; it must not be cleared then.
	if( ANNOUNCER == this )
		ANNOUNCER = nullptr;
}

void AnnouncerManager::GetAnnouncerNames( std::vector<CStdString> &asOut ) const
{
	asOut.clear();
	GetDirListing( ANNOUNCERS_DIR + CStdString( "*" ), asOut, true );
	asOut.erase( std::remove_if( asOut.begin(), asOut.end(),
		[]( const CStdString &s ) { return s.EqualsNoCase( EMPTY_ANNOUNCER_NAME ); } ), asOut.end() );
}

bool AnnouncerManager::DoesAnnouncerExist( const CStdString &sName ) const
{
	if( sName.empty() )
		return true;
	std::vector<CStdString> asNames;
	GetAnnouncerNames( asNames );
	return ContainsNoCase( asNames, sName );
}

void AnnouncerManager::SwitchAnnouncer( const CStdString &sName )
{
	// The name is kept in the caller's spelling, which may differ in case from the folder's.
	m_sCurAnnouncerName = DoesAnnouncerExist( sName ) ? sName : CStdString();
}

void AnnouncerManager::NextAnnouncer()
{
	std::vector<CStdString> asNames;
	GetAnnouncerNames( asNames );
	if( asNames.empty() )
		return;
	if( m_sCurAnnouncerName.empty() )
	{
		SwitchAnnouncer( asNames[0] );
		return;
	}
	size_t i = 0;
	// Case is ignored because the stored spelling may differ from the listing. If the current
	// folder is gone, i stops at the list's size.
	while( i < asNames.size() && !asNames[i].EqualsNoCase( m_sCurAnnouncerName ) )
		++i;
	// With A, B and C, current B gives i = 1 and switches to C; current C gives i + 1 = 3 and
	// switches to none. The remainder keeps the index inside the list when the current name was
	// not found.
	if( i + 1 == asNames.size() )
		SwitchAnnouncer( "" );
	else
		SwitchAnnouncer( asNames[(i + 1) % asNames.size()] );
}

CStdString AnnouncerManager::GetPathTo( const CStdString &sFolderName ) const
{
	if( m_sCurAnnouncerName.empty() )
		return CStdString();
	const CStdString sDir = ANNOUNCERS_DIR + m_sCurAnnouncerName + "/";
	if( !DirectoryIsEmpty( sDir + sFolderName + "/" ) )
		return sDir + sFolderName + "/";
	// Reached only when the folder asked for has nothing to offer: "ScreenSelectStyle intro" then
	// falls back to "select style intro" of the same announcer.
	for( const auto &alias: g_FolderAliases )
		if( sFolderName.EqualsNoCase( alias.szNew ) && !DirectoryIsEmpty( sDir + alias.szOld + "/" ) )
			return sDir + alias.szOld + "/";
	return CStdString();
}

bool AnnouncerManager::HasSoundsFor( const CStdString &sFolderName ) const
{
	// Asking through GetPathTo lets sounds under an older folder name count too.
	return !DirectoryIsEmpty( GetPathTo( sFolderName ) );
}
