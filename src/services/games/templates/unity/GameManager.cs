using UnityEngine;
// __DISPLAY_LINE__ — __GENRE_LINE__ — extend via DUZIVE Agent

public class GameManager : MonoBehaviour
{
    void Start()
    {
        Debug.Log("AI Game Studio: __DISPLAY_STR__");
    }
}
