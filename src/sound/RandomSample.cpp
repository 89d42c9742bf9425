/*
 * Owns a list of sounds loaded from one file or a folder and picks among them at random. Loading
 * appends to the list, so repeated loads add up until UnloadAll. Both play methods take their
 * index from GetNextToPlay, which records it, and Stop uses that record to find the sound to
 * silence.
 */
#include "core/global.h"
#include "sound/RandomSample.h"
#include "sound/RageSound.h"
#include "sound/RageSoundManager.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFileHelpers.h"

#include <cstdlib>

RandomSample::RandomSample(): m_iIndexLastPlayed( -1 )
{
}

RandomSample::~RandomSample()
{
	UnloadAll();
}

bool RandomSample::Load( const CStdString &sPath, int iMaxToLoad )
{
	if( GetExtension( sPath ).empty() )
		return LoadSoundDir( sPath, iMaxToLoad );
	return LoadSound( sPath );
}

void RandomSample::UnloadAll()
{
	for( RageSound *p : m_pSamples )
		delete p;
	m_pSamples.clear();
}

bool RandomSample::LoadSoundDir( CStdString sDir, int iMaxToLoad )
{
	if( sDir.empty() )
		return true;
	if( sDir.Right( 1 ) != "/" )
		sDir += "/";

	std::vector<CStdString> asFiles;
	GetDirListing( sDir + "*.mp3", asFiles );
	GetDirListing( sDir + "*.ogg", asFiles );
	GetDirListing( sDir + "*.wav", asFiles );

	// A uniform shuffle.
	for( int i = (int) asFiles.size() - 1; i > 0; --i )
		std::swap( asFiles[i], asFiles[rand() % (i + 1)] );
	// The cut comes after the shuffle, so it keeps a random choice: with 10 files and a limit of
	// 3, any 3 may stay. A negative limit keeps none.
	if( (int) asFiles.size() > iMaxToLoad )
		asFiles.resize( std::max( iMaxToLoad, 0 ) );

	for( const CStdString &sFile : asFiles )
		LoadSound( sDir + sFile );
	return true;
}

bool RandomSample::LoadSound( const CStdString &sSoundFilePath )
{
	if( LOG ) LOG->Trace( "RandomSample::LoadSound( %s )", sSoundFilePath.c_str() );
	RageSound *pSound = new RageSound;
	pSound->Load( sSoundFilePath, false );
	m_pSamples.push_back( pSound );
	return true;
}

int RandomSample::GetNextToPlay()
{
	if( m_pSamples.empty() )
		return -1;
	int iIndex = 0;
	// At most five draws, so a lone sample, whose index is 0 every time, still ends the loop and
	// is played again.
	for( int i = 0; i < 5; ++i )
	{
		iIndex = rand() % (int) m_pSamples.size();
		if( iIndex != m_iIndexLastPlayed )
			break;
	}
	m_iIndexLastPlayed = iIndex;
	return iIndex;
}

void RandomSample::PlayRandom()
{
	const int iIndex = GetNextToPlay();
	if( iIndex == -1 )
		return;
	m_pSamples[iIndex]->Play();
}

void RandomSample::PlayCopyOfRandom()
{
	const int iIndex = GetNextToPlay();
	if( iIndex == -1 )
		return;
	SOUNDMAN->PlayCopyOfSound( *m_pSamples[iIndex], nullptr );
}

void RandomSample::Stop()
{
	// UnloadAll leaves the index as it was, so it may point past a list that is now shorter.
	if( m_iIndexLastPlayed == -1 || m_iIndexLastPlayed >= (int) m_pSamples.size() )
		return;
	m_pSamples[m_iIndexLastPlayed]->StopPlaying();
}
