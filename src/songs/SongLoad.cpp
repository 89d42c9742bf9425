// Loading a song folder: from the cache or the chart files, and the tidy-up
// that completes what the chart readers leave.

#include "core/global.h"
#include "songs/Song.h"
#include "songs/BannerCache.h"
#include "songs/formats/NotesLoader.h"
#include "songs/formats/NotesLoaderJX.h"
#include "config/PrefsManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "display/RageSurface.h"
#include "display/RageSurface_Load.h"
#include "files/RageFile.h"
#include "files/RageFileManager.h"
#include "songs/SongCacheIndex.h"
#include "sound/RageSoundReader_FileReader.h"
#include "charts/Steps.h"
#include <algorithm>
#include <cmath>
#include <memory>

static const char *const BLANKS = "\r\n\t ";
static const char *const IMAGE_EXTENSIONS[] = { ".png", ".jpg", ".bmp", ".gif" };

// Without preferences this is false, so the folder's hash decides whether its cache file is used.
static bool FastLoad() { return PREFSMAN != nullptr && PREFSMAN->m_bFastLoad; }

static void Warn( const CStdString &s )
{
	if( LOG )
		LOG->Warn( "%s", s.c_str() );
}

static void Trace( const CStdString &s )
{
	if( LOG )
		LOG->Trace( "%s", s.c_str() );
}

// "/Songs/Group/Title/": the group is the third part from the end.
static CStdString GroupFromSongDir( const CStdString &sDir )
{
	// Empty parts are kept, so the example splits into "", "Songs", "Group", "Title" and "", and
	// index 5 - 3 = 2 is the group. Without the final slash the same sum would pick "Songs", which
	// is why LoadFromSongDir adds the slash before calling this.
	std::vector<CStdString> asParts;
	SplitString( sDir, "/", asParts, false );
	ASSERT_M( asParts.size() >= 4, "sDirectoryParts.size() >= 4" );
	return asParts[asParts.size() - 3];
}

bool Song::IsSongDirInGroup( const CStdString &sDir )
{
	// A path that passes here also meets the two group assertions in LoadFromSongDir, so this can
	// be asked first. Dropping the empty last part makes the answer the same with or without a
	// final slash.
	std::vector<CStdString> asParts;
	SplitString( sDir, "/", asParts, false );
	if( !asParts.empty() && asParts.back().empty() )
		asParts.pop_back();
	// The root part, the group and the song folder.
	return asParts.size() >= 3 && !asParts[asParts.size() - 2].empty() && !asParts.back().empty();
}

// The #SONGFILENAME a cache file holds, read without parsing the rest.
static CStdString ReadCachedSongFileName( const CStdString &sCachePath )
{
	RageFile f;
	if( !f.Open( sCachePath ) )
		return CStdString();
	static const CStdString TAG = "#SONGFILENAME:";
	CStdString sLine;
	while( f.GetLine( sLine ) > 0 )
	{
		if( !BeginsWith( sLine, TAG ) )
		{
			// The cache tags come before the charts.
			if( BeginsWith( sLine, "#NOTES" ) )
				break;
			continue;
		}
		CStdString sName = sLine.substr( TAG.size() );
		// The last semicolon ends the value, so a name that contains one survives:
		// "/Songs/A/B/x;y.jx;" gives "/Songs/A/B/x;y.jx".
		const size_t iEnd = sName.rfind( ';' );
		if( iEnd != CStdString::npos )
			sName.erase( iEnd );
		return sName;
	}
	return CStdString();
}

CStdString Song::CacheFileOwnedElsewhere( const CStdString &sCacheSongFile ) const
{
	// An empty result means that no other existing folder claims the cache file, so this song may
	// write it. A folder that has since been deleted loses its claim, which lets its old cache
	// file be replaced.
	if( sCacheSongFile.empty() )
		return CStdString();
	const CStdString sOwner = Dirname( sCacheSongFile );
	if( sOwner == m_sSongDir || !IsADirectory( sOwner ) )
		return CStdString();
	return sOwner;
}

bool Song::LoadFromSongDir( CStdString sDir )
{
	ASSERT_M( !sDir.empty(), "sDir" );
	if( sDir[sDir.size() - 1] != '/' )
		sDir += '/';
	m_sSongDir = sDir;
	m_sGroupName = GroupFromSongDir( sDir );
	ASSERT_M( !m_sGroupName.empty(), "m_sGroupName" );

	// Cache files are named by the CRC-32 of the folder path, so two folders
	// can share one: a file made for another folder is neither read nor
	// overwritten here while that folder exists.
	const CStdString sCacheFile = GetCacheFilePath();
	bool bUseCache = false;
	if( IsAFile( sCacheFile ) )
	{
		const unsigned uStored = SONGINDEX ? SONGINDEX->GetCacheHash( m_sSongDir ) : 0;
		// In fast mode the folder is not hashed at all, so edits to its files go unnoticed while a
		// cache file exists. Otherwise the folder's present hash must equal the one in the index.
		bUseCache = FastLoad() || GetHashForDirectory( m_sSongDir ) == uStored;
	}

	bool bFromCache = false;
	CStdString sOtherOwner;
	if( bUseCache )
	{
		LoadFromJXFile( sCacheFile, true );
		// The path stored inside the file shows which folder it was made for. A matching hash or
		// fast mode does not prove that, since the file's name is only a CRC-32.
		if( !m_sSongFileName.empty() && Dirname( m_sSongFileName ) == m_sSongDir )
		{
			JXLoader().TidyUpData( *this, true );
			bFromCache = true;
		}
		else
		{
			sOtherOwner = CacheFileOwnedElsewhere( m_sSongFileName );
			// Reset discards what was read from the unusable file, and the folder and group with
			// it, so those two are saved and put back for the chart reader. The owner is worked
			// out before that, while the file's song name is still held.
			const CStdString sDirKept = m_sSongDir, sGroupKept = m_sGroupName;
			Reset();
			m_sSongDir = sDirKept;
			m_sGroupName = sGroupKept;
		}
	}
	else if( IsAFile( sCacheFile ) )
		sOtherOwner = CacheFileOwnedElsewhere( ReadCachedSongFileName( sCacheFile ) );

	if( !sOtherOwner.empty() )
		Trace( ssprintf( "Cache file \"%s\" of \"%s\" belongs to \"%s\"; reading the chart files.",
			sCacheFile.c_str(), m_sSongDir.c_str(), sOtherOwner.c_str() ) );

	m_bLoadedFromCache = bFromCache;
	if( !bFromCache && !LoadFromChartFiles( sOtherOwner.empty() ) )
		return false;

	// Charts of a cache file that is ours may be read again from it; the
	// others keep their note text.
	const bool bCacheIsOurs = sOtherOwner.empty();
	for( Steps *pSteps : m_vpSteps )
	{
		// The cache file holds the note text too: it need not stay here,
		// unless the chart file's text differs from the one written there
		// (its hash would find nothing in the cache, and the notes were lost).
		if( bCacheIsOurs && ( bFromCache || pSteps->HeldTextIsAsWritten() ) )
			pSteps->SetCacheFilename( sCacheFile );
		else
			pSteps->SetFilename( CStdString() );
		pSteps->Compress();
	}

	// Mode 1 holds every banner's reduced copy from the start (a song read
	// from its cache made none above); mode 2 reads them while held.
	if( PREFSMAN && PREFSMAN->m_BannerCache == PrefsManager::BNCACHE_LOW_RES_PRELOAD && m_bHasBanner && BANNERCACHE )
		BANNERCACHE->LoadBanner( GetBannerPath() );

	// This runs after the loop, so any Steps it adds to m_vpSteps are given no cache file name
	// there.
	AddAutoGenNotes();
	return FinishLoading();
}

bool Song::LoadFromChartFiles( bool bMayWriteCache )
{
	std::unique_ptr<NotesLoader> pLoader( NotesLoader::MakeLoader( m_sSongDir ) );
	if( !pLoader )
	{
		Warn( ssprintf( "Couldn't find any JX, DWI, BMS, or KSF files in '%s'.  This is not a valid song directory.", m_sSongDir.c_str() ) );
		return false;
	}
	if( !pLoader->LoadFromDir( m_sSongDir, *this ) )
		return false;
	// Each load has its own blacklist, so folders can load side by side.
	const std::set<CStdString> blacklist = pLoader->GetBlacklistedImages();
	// The song's own tidy-up comes before the loader's, and both before the save, so the cache
	// file holds the completed data. A load from the cache relies on that: it runs only the JX
	// loader's tidy-up and skips this one.
	TidyUpData( blacklist );
	pLoader->TidyUpData( *this, false );
	if( bMayWriteCache )
		SaveToCacheFile();
	return true;
}

bool Song::FinishLoading()
{
	m_sMusicPlayPath = GetMusicPath();
	m_fStepsLengthSeconds = m_Timing.GetElapsedTimeFromBeat( m_fLastBeat );
	// m_bHasMusic is tested only here, after LoadFromChartFiles may have saved the cache file, so
	// a folder without music can have a cache file and still be refused.
	if( !m_bHasMusic )
	{
		Trace( ssprintf( "Song \"%s\" ignored (no music)", m_sSongDir.c_str() ) );
		return false;
	}
	return true;
}

static bool ClimbsOut( const CStdString &sDir, const CStdString &sName )
{
	if( BeginsWith( sName, "/" ) )
		return true;
	// The joined path is simplified before the comparison: in "/Card/A/", "x/../y.ogg" stays
	// inside, while "../B/y.ogg" becomes "/Card/B/y.ogg" and is out. sDir must end in a slash, or
	// "/Card/AB/" would count as inside "/Card/A".
	CStdString sPath = sDir + sName;
	SimplifyPath( sPath );
	return !BeginsWith( sPath, sDir );
}

void Song::ConfineCustomPaths()
{
	// The name is judged with its slashes and blanks cleaned the way TidyUpData cleans the main
	// file names, so that "..\x.png" is seen as climbing out. Only a name found outside is
	// changed; others keep their original spelling.
	auto Confine = [&]( CStdString &sName, const char *szWhat ) {
		CStdString sClean = sName;
		ReplaceChar( sClean, '\\', '/' );
		TrimLeft( sClean, BLANKS );
		TrimRight( sClean, BLANKS );
		if( sClean.empty() || !ClimbsOut( m_sSongDir, sClean ) )
			return;
		Warn( ssprintf( "Card song \"%s\": the %s \"%s\" lies outside the song folder; ignored.",
			m_sSongDir.c_str(), szWhat, sName.c_str() ) );
		sName = "";
	};
	Confine( m_sMusicFile, "music file" );
	Confine( m_sLyricsFile, "lyrics file" );
	Confine( m_sCDTitleFile, "CD title" );
	Confine( m_sBannerFile, "banner" );
	Confine( m_sBackgroundFile, "background" );
	// Notes refer to keysounds by index, so a cleared entry keeps its place.
	for( CStdString &sKeysound : m_vsKeysoundFile )
		Confine( sKeysound, "keysound" );
	auto ConfineChanges = [&]( std::vector<BackgroundChange> &v ) {
		for( BackgroundChange &c : v )
		{
			Confine( c.m_def.m_sFile1, "background file" );
			Confine( c.m_def.m_sFile2, "background file" );
		}
	};
	for( int i = 0; i < NUM_BackgroundLayer; ++i )
		ConfineChanges( GetBackgroundChanges( (BackgroundLayer) i ) );
	ConfineChanges( GetForegroundChanges() );
	ConfineChanges( GetBetterBackgroundChanges() );
}

bool Song::LoadFromCustomSongDir( CStdString sDir, const CStdString &sGroupName, PlayerNumber pn )
{
	ASSERT_M( !sDir.empty(), "sDir" );
	if( sDir[sDir.size() - 1] != '/' )
		sDir += '/';
	m_sSongDir = sDir;
	m_OwnerPlayer = pn;
	m_bIsCustomSong = true;
	m_sGroupName = sGroupName;
	ASSERT_M( !m_sGroupName.empty(), "m_sGroupName" );

	// From here on the cache is neither read nor written: a custom song is parsed from its chart
	// files on every load.
	std::unique_ptr<NotesLoader> pLoader( NotesLoader::MakeLoader( m_sSongDir ) );
	if( !pLoader )
		return false;

	// A card's chart file is refused before it is parsed when it is too big.
	const int iMaxKB = PREFSMAN ? PREFSMAN->m_iCustomMaxStepSizeKB.Get() : 0;
	// A limit below 1 means no limit. One file over it refuses the whole folder, and the 64-bit
	// product keeps a limit of 2097152 KB or more from overflowing an int.
	if( iMaxKB >= 1 )
	{
		std::vector<CStdString> asFiles;
		pLoader->GetApplicableFiles( m_sSongDir, asFiles );
		for( const CStdString &sFile : asFiles )
		{
			if( FILEMAN->GetFileSizeInBytes( sFile ) > (int64_t) iMaxKB * 1024 )
			{
				Warn( ssprintf( "The .JX file is too big.\nMaximum size is %u KB.", (unsigned) iMaxKB ) );
				return false;
			}
		}
	}

	if( !pLoader->LoadFromDir( m_sSongDir, *this ) )
		return false;
	const std::set<CStdString> blacklist = pLoader->GetBlacklistedImages();
	// This must come before TidyUpData, which opens the music file and looks at the images by
	// these names. A cleared name then counts as not given, and TidyUpData may fill it from the
	// folder.
	ConfineCustomPaths();
	TidyUpData( blacklist );
	pLoader->TidyUpData( *this, false );
	pLoader.reset();

	for( Steps *pSteps : m_vpSteps )
	{
		// No cache file holds these charts, so they get no file name to be read from again.
		pSteps->SetFilename( CStdString() );
		pSteps->Compress();
	}

	m_fStepsLengthSeconds = m_Timing.GetElapsedTimeFromBeat( m_fLastBeat );
	// Cleared only after TidyUpData, whose image guessing would otherwise fill both names again.
	m_sBannerFile = "";
	m_sBackgroundFile = "";
	// The last three characters serve as the extension: "tune.ogg" gives ".ogg" and the play path
	// "/@mem/music.ogg". A name of three characters or fewer is used whole.
	m_sCustomMusicExtension = "." + (m_sMusicFile.size() > 3 ? m_sMusicFile.Right( 3 ) : m_sMusicFile);
	m_sMusicPlayPath = "/@mem/music" + m_sCustomMusicExtension;
	if( !m_bHasMusic )
	{
		Trace( ssprintf( "Song \"%s\" ignored (no music)", m_sSongDir.c_str() ) );
		return false;
	}
	return true;
}

bool Song::CheckCustomSongLimits( CStdString &sReason ) const
{
	// Each refusal sets sReason to text for the player; on success it is left as it was.
	// m_fStepsLengthSeconds must already be set, as LoadFromCustomSongDir does, for the length
	// check to mean anything.
	if( PREFSMAN == nullptr || !PREFSMAN->m_bSongEdits )
	{
		sReason = "Custom songs have been disabled.";
		return false;
	}
	const int iMaxMB = PREFSMAN->m_iCustomMaxSizeMB;
	// The 64-bit product matters from 2048 MB upward, where the byte count reaches 2147483648 and
	// no longer fits an int.
	if( iMaxMB >= 1 && FILEMAN->GetFileSizeInBytes( GetMusicPath() ) > (int64_t) iMaxMB * 1048576 )
	{
		sReason = ssprintf( "This song is too big.\nThe maximum size is %u MB.", (unsigned) iMaxMB );
		return false;
	}
	const int iMaxKB = PREFSMAN->m_iCustomMaxStepSizeKB;
	if( iMaxKB >= 1 && FILEMAN->GetFileSizeInBytes( GetSongFilePath() ) > (int64_t) iMaxKB * 1024 )
	{
		sReason = ssprintf( "The .JX file is too big.\nMaximum size is %u KB.", (unsigned) iMaxKB );
		return false;
	}
	CStdString sError;
	// Opened only to prove that the sound can be read; the reader is dropped when this method
	// returns.
	std::unique_ptr<SoundReader> pReader( SoundReader_FileReader::OpenFile( GetMusicPath(), sError ) );
	if( !pReader )
	{
		sReason = ssprintf( "Error loading song: %s", sError.c_str() );
		Warn( sReason );
		return false;
	}
	const int iMaxSeconds = PREFSMAN->m_iCustomMaxSeconds;
	// What counts is the time of the last beat, not the length of the sound: a five-minute file
	// whose last beat falls at 100 seconds passes a limit of 120.
	if( iMaxSeconds >= 1 && m_fStepsLengthSeconds > iMaxSeconds )
	{
		sReason = ssprintf( "This file is %.0f seconds long.\nThe maximum play length is %.0f seconds.",
			m_fStepsLengthSeconds, (float) iMaxSeconds );
		return false;
	}
	return true;
}

// The first file of the folder matching any pattern with any image
// extension, patterns in order.
static CStdString FindImage( const CStdString &sDir, std::initializer_list<const char *> asPatterns )
{
	for( const char *szPattern : asPatterns )
	{
		// Extensions vary fastest, so a "*banner*" GIF is preferred to a "* BN" PNG. The result is
		// a bare file name without the folder, like the names a chart gives.
		for( const char *szExt : IMAGE_EXTENSIONS )
		{
			std::vector<CStdString> asFound;
			GetDirListing( sDir + szPattern + szExt, asFound );
			if( !asFound.empty() )
				return asFound[0];
		}
	}
	return CStdString();
}

static bool ListedIn( const std::set<CStdString> &names, const CStdString &sName )
{
	return names.find( sName ) != names.end();
}

void Song::GuessImages( const std::set<CStdString> &BlacklistedImages )
{
	// Names are tried first, and the sizes below fill only what is still missing. The blacklist
	// applies to the size pass alone.
	if( !HasBanner() )
		m_sBannerFile = FindImage( m_sSongDir, { "*banner*", "* BN" } );
	if( !HasBackground() )
		m_sBackgroundFile = FindImage( m_sSongDir, { "*bg*", "*background*" } );
	if( !HasCDTitle() )
		m_sCDTitleFile = FindImage( m_sSongDir, { "*cdtitle*" } );
	if( !HasLyrics() )
	{
		std::vector<CStdString> asLyrics;
		GetDirListing( m_sSongDir + "*.lrc", asLyrics );
		if( !asLyrics.empty() )
			m_sLyricsFile = asLyrics[0];
	}

	std::vector<CStdString> asImages;
	for( const char *szExt : IMAGE_EXTENSIONS )
		GetDirListing( m_sSongDir + "*" + szExt, asImages );
	for( const CStdString &sImage : asImages )
	{
		// Asked again for every image, because the one before may have filled a role. Each image
		// takes one role at most.
		const bool bBanner = HasBanner(), bBackground = HasBackground(), bCDTitle = HasCDTitle();
		if( bBanner && bBackground && bCDTitle )
			break;
		if( ListedIn( BlacklistedImages, sImage ) )
			continue;
		if( (bBanner && sImage.CompareNoCase( m_sBannerFile ) == 0) ||
			(bBackground && sImage.CompareNoCase( m_sBackgroundFile ) == 0) ||
			(bCDTitle && sImage.CompareNoCase( m_sCDTitleFile ) == 0) )
			continue;

		const CStdString sPath = m_sSongDir + sImage;
		CStdString sError;
		std::unique_ptr<RageSurface> pImg( LoadSurface( sPath, sError, true ) );
		if( !pImg )
		{
			Trace( ssprintf( "Couldn't load '%s': %s", sPath.c_str(), sError.c_str() ) );
			continue;
		}
		const int w = pImg->w, h = pImg->h;
		// The order of the tests decides. 640x480 becomes the background; 512x512 does too if none
		// is set, and otherwise a square banner. 256x80 is a banner by its range, 418x164 by its
		// ratio of about 2.5, and 64x40 a CD title. An image that fits no open role is passed
		// over.
		if( !bBackground && w >= 320 && h >= 240 )
			m_sBackgroundFile = sImage;
		else if( !bBanner && w >= 100 && abs( w - h ) <= 1 )
			m_sBannerFile = sImage;
		else if( !bBanner && w >= 100 && w <= 320 && h >= 50 && h <= 240 )
			m_sBannerFile = sImage;
		else if( !bBanner && w > 200 && h > 0 && (float) w / h > 2 )
			m_sBannerFile = sImage;
		else if( !bCDTitle && w <= 100 && h <= 48 )
			m_sCDTitleFile = sImage;
	}
}

void Song::TidyUpData( const std::set<CStdString> &BlacklistedImages )
{
	if( BeginsWith( m_sSongDir, "../" ) )
		RageFatalError( "%s", m_sSongDir.c_str() );

	// Done before anything else, since the listings and file checks below build their paths from
	// these strings.
	for( CStdString *p : { &m_sSongDir, &m_sMusicFile, &m_sBannerFile, &m_sLyricsFile, &m_sBackgroundFile, &m_sCDTitleFile } )
	{
		ReplaceChar( *p, '\\', '/' );
		TrimLeft( *p, BLANKS );
		TrimRight( *p, BLANKS );
	}

	if( !HasMusic() )
	{
		std::vector<CStdString> asMusic;
		for( const char *szMask : { "*.mp3", "*.ogg", "*.wav" } )
			GetDirListing( m_sSongDir + szMask, asMusic );
		if( !asMusic.empty() )
		{
			// An intro clip often sits beside the song itself.
			const bool bSkipIntro = asMusic.size() > 1 && BeginsWith( CStdString( asMusic[0] ).MakeLower(), "intro" );
			// Only the first entry is checked for the prefix: with "intro.mp3" and "tune.mp3" the
			// second is taken, while an intro that is the folder's sole sound is still used.
			m_sMusicFile = asMusic[bSkipIntro ? 1 : 0];
		}
	}

	if( HasMusic() )
	{
		CStdString sError;
		std::unique_ptr<SoundReader> pReader( SoundReader_FileReader::OpenFile( GetMusicPath(), sError ) );
		if( !pReader )
		{
			if( !m_sMusicFile.empty() )
			{
				Warn( ssprintf( "Error opening sound \"%s\": %s", GetMusicPath().c_str(), sError.c_str() ) );
				m_sMusicFile = "";
			}
		}
		else
		{
			const int iMilliseconds = pReader->GetLength();
			// A negative length means that the reader could not tell, and 100 seconds are assumed.
			// A known 215500 ms becomes 215.5 seconds.
			m_fMusicLengthSeconds = iMilliseconds < 0 ? 100 : iMilliseconds / 1000.0f;
			if( iMilliseconds == 0 )
				Warn( ssprintf( "File %s is empty?", GetMusicPath().c_str() ) );
		}
	}
	else
	{
		m_fMusicLengthSeconds = 100;
		Warn( ssprintf( "Song \"%s\" has no music file; guessing at %f seconds", m_sSongDir.c_str(), m_fMusicLengthSeconds ) );
	}
	// The branches that set the length give no negative value; this catches one the song already
	// had when its sound could not be opened.
	if( m_fMusicLengthSeconds < 0 )
	{
		Warn( ssprintf( "File %s has negative length? (%f)", GetMusicPath().c_str(), m_fMusicLengthSeconds ) );
		m_fMusicLengthSeconds = 0;
	}

	ReCalculateRadarValuesAndLastBeat( m_fStepsLengthSeconds );

	for( CStdString *p : { &m_sMainTitle, &m_sSubTitle, &m_sArtist } )
	{
		TrimLeft( *p, BLANKS );
		TrimRight( *p, BLANKS );
	}
	if( m_sMainTitle.empty() )
	{
		// The final slash is removed so that Basename sees the folder's own name. This comes
		// before TranslateTitles, so a title taken from the folder is translated too.
		CStdString sDir = m_sSongDir;
		if( !sDir.empty() && sDir[sDir.size() - 1] == '/' )
			sDir.erase( sDir.size() - 1 );
		NotesLoader::GetMainAndSubTitlesFromFullTitle( Basename( sDir ), m_sMainTitle, m_sSubTitle );
	}
	if( m_sArtist.empty() )
		m_sArtist = "Unknown artist";
	TranslateTitles();

	// The line after this block and the time lookups below need at least one segment. At 60 BPM,
	// one beat lasts one second.
	if( m_Timing.m_BPMSegments.empty() )
	{
		Warn( ssprintf( "No BPM segments specified in '%s%s', default provided.", m_sSongDir.c_str(), m_sSongFileName.c_str() ) );
		m_Timing.AddBPMSegment( BPMSegment( 0, 60.0f ) );
	}
	m_Timing.m_BPMSegments[0].m_iStartRow = 0;

	// Both -1 and 0 count as no preview start given. Beat 100 is tried first; if the preview would
	// then overrun the music, it starts at half the last beat, rounded down to a multiple of four:
	// a last beat of 150 gives 75, then 72.
	if( m_fMusicSampleStartSeconds == -1 || m_fMusicSampleStartSeconds == 0 ||
		m_fMusicSampleStartSeconds + m_fMusicSampleLengthSeconds > m_fMusicLengthSeconds )
	{
		m_fMusicSampleStartSeconds = m_Timing.GetElapsedTimeFromBeat( 100 );
		if( m_fMusicSampleStartSeconds + m_fMusicSampleLengthSeconds > m_fMusicLengthSeconds )
		{
			int iBeat = (int) std::nearbyint( m_fLastBeat / 2 );
			iBeat -= iBeat % 4;
			m_fMusicSampleStartSeconds = m_Timing.GetElapsedTimeFromBeat( (float) iBeat );
		}
	}
	// Lengths of exactly 3 and 30 seconds are kept.
	if( m_fMusicSampleLengthSeconds < 3 || m_fMusicSampleLengthSeconds > 30 )
		m_fMusicSampleLengthSeconds = 12;

	GuessImages( BlacklistedImages );

	// The flags are set after the guessing above, so that they count files found in the folder as
	// well as those the chart names.
	m_bHasMusic = HasMusic();
	m_bHasBanner = HasBanner();
	if( m_bHasBanner && BANNERCACHE )
		BANNERCACHE->CacheBanner( GetBannerPath() );

	if( !HasBackgroundChanges() )
	{
		std::vector<CStdString> asMovies;
		for( const char *szMask : { "*movie*.avi", "*movie*.mpg", "*movie*.mpeg", "*.avi", "*.mpg", "*.mpeg" } )
		{
			std::vector<CStdString> asFound;
			GetDirListing( m_sSongDir + szMask, asFound );
			// One file can match two masks: "movie.avi" fits both "*movie*.avi" and "*.avi".
			// Counted twice, it would look like two movies and not be used.
			for( const CStdString &s : asFound )
				if( std::find( asMovies.begin(), asMovies.end(), s ) == asMovies.end() )
					asMovies.push_back( s );
		}
		// With several movies nothing tells which one is meant, so none is added.
		if( asMovies.size() == 1 )
			AddBackgroundChange( BACKGROUND_LAYER_1, BackgroundChange( 0, asMovies[0], CStdString(), 1.0f, EFFECT_STRETCH_NO_LOOP ) );
	}

	AdjustDuplicateSteps();

	// The full path is stored because LoadFromSongDir compares its folder part with the song's
	// folder to tell whose cache file it has read.
	std::vector<CStdString> asFiles;
	GetDirListing( m_sSongDir + "*.jx", asFiles );
	if( !asFiles.empty() )
		m_sSongFileName = m_sSongDir + asFiles[0];
	else
	{
		GetDirListing( m_sSongDir + "*.dwi", asFiles );
		// This and the fallback below yield a JX name that need not exist on disk: "tune.dwi"
		// gives "tune.jx", and a folder "/Songs/Pop/Tune/" with neither kind of file gives
		// "/Songs/Pop/Tune/Tune.jx".
		if( !asFiles.empty() )
			m_sSongFileName = m_sSongDir + SetExtension( asFiles[0], "jx" );
		else
		{
			CStdString sDir = m_sSongDir;
			sDir.erase( sDir.size() - 1 );
			m_sSongFileName = m_sSongDir + Basename( sDir ) + ".jx";
		}
	}
}
