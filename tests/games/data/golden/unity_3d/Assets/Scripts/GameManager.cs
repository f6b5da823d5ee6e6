using UnityEngine;
// Space Race — space exploration — extend via DUZIVE Agent

public class GameManager : MonoBehaviour
{
    void Start()
    {
        Debug.Log("AI Game Studio: Space Race");
    }
}
