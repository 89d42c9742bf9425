/*
 * Chooses a song by scrolling banners. The constructor collects the songs of the preferred group,
 * and LoadSongData hands their banner paths to the scrolling list. Two positions move together
 * afterwards: m_iCurrentPosition in the song list and m_iScrollingListPos among the five slots. In
 * the windowed case each step refills the one slot that comes into the window. Preview music
 * follows the selection unless scanning is on or the theme's mode leaves it to others.
 */
#include "core/global.h"
#include "widgets/MusicBannerWheel.h"
#include "charts/Style.h"
#include "config/PrefsManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "gamestate/GameState.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "sound/GameSoundManager.h"
#include "themes/ThemeManager.h"
#include "themes/ThemeMetric.h"
#include <algorithm>

namespace
{
ThemeMetric<int> BANNER_SPACING( "ScreenEz2SelectMusic", "BannerSpacing" );
ThemeMetric<int> PREVIEW_MUSIC_MODE( "ScreenEz2SelectMusic", "PreviewMusicMode" );

const int NUM_SLOTS = 5;

// Also right for negative i: Wrap( -1, 5 ) is 4. n must not be 0.
int Wrap( int i, int n ) { return ( ( i % n ) + n ) % n; }

CStdString BannerPath( const Song *pSong )
{
	if( pSong != nullptr && pSong->HasBanner() )
		return pSong->GetBannerPath();
	return THEME->GetPathG( "Common fallback banner" );
}

// The wheel starts previews by itself only when the metric is 0 or 3.
bool PreviewFromWheel()
{
	const int iMode = PREVIEW_MUSIC_MODE;
	return iMode == 0 || iMode == 3;
}
}

MusicBannerWheel::MusicBannerWheel()
{
	m_ScrollingList.SetXY( 0, 0 );
	m_ScrollingList.UseSpriteKind( ScrollingList::SPRITE_TYPE_CROPPEDSPRITE );
	m_ScrollingList.SetSpacing( BANNER_SPACING );
	AddChild( &m_ScrollingList );

	CStdString sGroup = GAMESTATE->m_sPreferredSongGroup;
	if( sGroup.empty() )
		sGroup = GROUP_ALL_MUSIC;
	if( SONGMAN )
		SONGMAN->GetSongs( m_vpSongs, sGroup, GAMESTATE->GetNumStagesLeft() );

	if( !PREFSMAN->m_bAutogenSteps )
	{
		LOG->Trace( "Removing all autogen songs from wheel." );
		const Style *pStyle = GAMESTATE->GetCurrentStyle();
		const StepsType st = pStyle ? pStyle->m_StepsType : STEPS_TYPE_INVALID;
		std::vector<Song *> vKept;
		for( Song *pSong: m_vpSongs )
			if( pSong->GetStepsByDifficulty( st, DIFFICULTY_INVALID, false ) != nullptr )
				vKept.push_back( pSong );
		m_vpSongs.swap( vKept );
	}

	if( m_vpSongs.empty() )
	{
		m_iHasSongs = 0;
		return;
	}
	m_iHasSongs = 1;
	// A current song that was filtered out, or none at all, starts the wheel at the first song.
	const auto it = std::find( m_vpSongs.begin(), m_vpSongs.end(), GAMESTATE->m_pCurSong.Get() );
	m_iCurrentPosition = it == m_vpSongs.end() ? 0 : int( it - m_vpSongs.begin() );
	LoadSongData();
}

MusicBannerWheel::~MusicBannerWheel() {}

// The list must not be empty, since its size is the divisor; the callers check that first.
int MusicBannerWheel::SongIndex( int iOffset ) const
{
	return Wrap( m_iCurrentPosition + iOffset, (int) m_vpSongs.size() );
}

void MusicBannerWheel::SetSlot( int iSlot, const Song *pSong )
{
	const CStdString sPath = BannerPath( pSong );
	m_asSlotPaths[iSlot] = sPath;
	m_ScrollingList.SetElement( sPath, iSlot );
}

void MusicBannerWheel::LoadSongData()
{
	// m_iSingleLoad is 0 for a window of five that is refilled, 2 while a repeated short list is
	// being loaded and 1 once it is loaded, after which the list is not loaded again.
	const int iCount = (int) m_vpSongs.size();
	if( iCount <= NUM_SLOTS )
	{
		if( m_iSingleLoad != 1 )
		{
			// A short list repeats, so the carousel never shows a gap.
			m_iSingleLoad = 2;
			m_asSlotPaths.clear();
			// 6 - iCount rounds always give at least five entries: 1 song gives 5, 2 give 8, 3
			// give 9, 4 give 8 and 5 give 5.
			for( int r = 0; r < 6 - iCount; ++r )
				for( const Song *pSong: m_vpSongs )
					m_asSlotPaths.push_back( BannerPath( pSong ) );
		}
	}
	else
	{
		m_iSingleLoad = 0;
		m_asSlotPaths.assign( NUM_SLOTS, CStdString() );
		for( int d = 0; d < NUM_SLOTS; ++d )
		{
			// The slot's offset from the selection, within -2 .. +2.
			int k = Wrap( d - m_iScrollingListPos, NUM_SLOTS );
			// With the list at slot 0, slot 4 has k = 4, which becomes -1: the song just before
			// the selection.
			if( k > 2 )
				k -= NUM_SLOTS;
			m_asSlotPaths[d] = BannerPath( m_vpSongs[SongIndex( k )] );
		}
	}
	if( m_iSingleLoad != 1 )
	{
		m_ScrollingList.Load( m_asSlotPaths );
		m_ScrollingList.SetSelection( m_iScrollingListPos );
		if( m_iSingleLoad == 2 )
			m_iSingleLoad = 1;
	}
	if( PreviewFromWheel() && !m_bScanning )
		PlayMusic();
}

Song *MusicBannerWheel::GetSelectedSong() const
{
	if( m_vpSongs.empty() )
		return nullptr;
	return m_vpSongs[m_iCurrentPosition];
}

void MusicBannerWheel::BannersRight()
{
	if( m_vpSongs.empty() )
		return;
	m_ScrollingList.StopBouncing();
	m_iCurrentPosition = SongIndex( 1 );
	m_iScrollingListPos = Wrap( m_iScrollingListPos + 1, NUM_SLOTS );
	if( m_iSingleLoad == 0 )
	{
		// The slot two ahead of the new position is the one that was two behind the old one. Going
		// from slot 0 to 1, slot 3 held the song at -2 and now gets the one at +2; the other four
		// stay right.
		SetSlot( Wrap( m_iScrollingListPos + 2, NUM_SLOTS ), m_vpSongs[SongIndex( 2 )] );
		if( PreviewFromWheel() && !m_bScanning )
			PlayMusic();
	}
	m_ScrollingList.Right();
}

void MusicBannerWheel::BannersLeft()
{
	if( m_vpSongs.empty() )
		return;
	m_ScrollingList.StopBouncing();
	m_iCurrentPosition = SongIndex( -1 );
	m_iScrollingListPos = Wrap( m_iScrollingListPos - 1, NUM_SLOTS );
	if( m_iSingleLoad == 0 )
	{
		// The same in the other direction: the slot that was two ahead becomes the one two behind.
		SetSlot( Wrap( m_iScrollingListPos - 2, NUM_SLOTS ), m_vpSongs[SongIndex( -2 )] );
		if( PreviewFromWheel() && !m_bScanning )
			PlayMusic();
	}
	m_ScrollingList.Left();
}

void MusicBannerWheel::ScanToNextGroup()
{
	const int iCount = (int) m_vpSongs.size();
	if( iCount < 2 )
		return;
	const CStdString &sGroup = m_vpSongs[m_iCurrentPosition]->m_sGroupName;
	int iFound = m_iCurrentPosition;
	// The search wraps past the end of the list; if all songs share one group, iFound stays at the
	// current song.
	for( int i = 1; i < iCount; ++i )
	{
		const int j = SongIndex( i );
		if( m_vpSongs[j]->m_sGroupName != sGroup )
		{
			iFound = j;
			break;
		}
	}
	// Starting five songs early and stepping right five times ends on iFound with every slot of a
	// window refilled. For iFound 12 of 20 songs, the steps begin at 7 and load songs 10 to 14.
	m_iCurrentPosition = Wrap( iFound - NUM_SLOTS, iCount );
	for( int i = 0; i < NUM_SLOTS; ++i )
		BannersRight();
}

void MusicBannerWheel::PlayMusic()
{
	const Song *pSong = GetSelectedSong();
	if( pSong == nullptr || !pSong->HasMusic() || SOUND == nullptr )
		return;
	// Starting the same file again would restart the sample, so a matching path, in any letter
	// case, is left playing.
	if( SOUND->GetMusicPath().CompareNoCase( pSong->GetMusicPath() ) == 0 )
		return;
	SOUND->StopMusic();
	SOUND->PlayMusic( pSong->GetMusicPath(), true, pSong->m_fMusicSampleStartSeconds, pSong->m_fMusicSampleLengthSeconds, 0, true );
}

// While scanning, the steps start no music; ending the scan starts that of the song it stopped on.
void MusicBannerWheel::SetScanning( bool bScanning )
{
	m_bScanning = bScanning;
	if( PreviewFromWheel() && !bScanning )
		PlayMusic();
}
